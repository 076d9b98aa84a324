/*
 * Splits a multipart/form-data request body into its parts. parseMultipartForm takes the boundary
 * from the request's Content-Type, walks the body from one delimiter to the next, and hands the
 * bytes between them to parsePart. parsePart separates a part's header lines from its content at
 * the first blank line. A part that cannot be read, or a body that never reaches the closing
 * delimiter, makes the whole result empty rather than partial.
 */
#include "tools/device_sim/src/multipart_form_parser.h"

#include <QRegularExpression>

namespace sim {

namespace {

const QByteArray crlf = "\r\n";
const QByteArray headEnd = "\r\n\r\n";
const QByteArray closeMark = "--";

std::optional<QByteArray> boundaryOf(const RecordedHttpRequest &request) {
    // The boundary may be quoted or bare and ends at a quote or semicolon, so both boundary=abc
    // and boundary="abc"; charset=x yield abc.
    static const QRegularExpression boundary(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const QRegularExpressionMatch match =
        boundary.match(QString::fromLatin1(request.header("Content-Type").value_or(QByteArray())));
    return match.hasMatch() ? std::optional<QByteArray>(match.captured(1).toLatin1()) : std::nullopt;
}

std::optional<FormPart> parsePart(const QByteArray &bytes) {
    // The first CRLF CRLF ends the headers; a part without one is unreadable and fails the whole
    // form.
    const qsizetype end = bytes.indexOf(headEnd);
    if (end < 0) {
        return std::nullopt;
    }
    FormPart part;
    // Lines are split on LF alone, so each keeps its CR until trimmed() removes it; lines without
    // a colon, or starting with one, are skipped.
    for (const QByteArray &line : bytes.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            part.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    }
    // The content excludes the CRLF before the next delimiter, because the caller's delimiter
    // begins with it.
    part.content = bytes.mid(end + headEnd.size());
    return part;
}

} // namespace

QByteArray FormPart::name() const {
    // The name may be empty (name="") but not contain a quote; no Content-Disposition or no name
    // gives an empty name.
    static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
    const QRegularExpressionMatch match =
        name.match(QString::fromLatin1(header("Content-Disposition").value_or(QByteArray())));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

std::optional<QByteArray> FormPart::header(QByteArrayView name) const {
    for (const auto &[headerName, value] : headers) {
        if (QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<QList<FormPart>> parseMultipartForm(const RecordedHttpRequest &request) {
    const std::optional<QByteArray> boundary = boundaryOf(request);
    if (!boundary) {
        return std::nullopt;
    }
    // With a leading CRLF every delimiter, the first included, reads the same.
    const QByteArray body = crlf + request.body;
    const QByteArray delimiter = crlf + "--" + *boundary;
    QList<FormPart> parts;
    // Body "--B\r\nX: y\r\n\r\nabc\r\n--B--" becomes "\r\n--B\r\nX: y…"; the delimiter "\r\n--B"
    // is found at 0, the part reaches to the next "\r\n--B" and has content "abc", and the "--"
    // after that delimiter ends the loop.
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype start = position + delimiter.size();
        if (body.mid(start, closeMark.size()) == closeMark) {
            return parts;
        }
        const qsizetype next = body.indexOf(delimiter, start);
        // A delimiter with no later one means the closing mark never came, so the body is not well
        // framed.
        const std::optional<FormPart> part = next < 0 ? std::nullopt : parsePart(body.mid(start, next - start));
        if (!part) {
            return std::nullopt;
        }
        parts.append(*part);
        position = next;
    }
    return std::nullopt;
}

} // namespace sim
