/*
 * Builds a multipart/form-data body out of text parts and byte parts. Each add call appends one
 * finished part, opened by "--" and the boundary, to parts_, and body() appends the closing
 * delimiter. contentType() names the same boundary, so the body and the content type must go into
 * the same request.
 */
#include "ks_firmware_loader/src/http/multipart_form.h"

#include <QRandomGenerator>

namespace ks {

namespace {

const QByteArray kCrlf = "\r\n";
constexpr int kBoundaryRandomLength = 32;
const QByteArray kBoundaryAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

QByteArray disposition(const QByteArray &name) {
    return "Content-Disposition: form-data; name=\"" + name + "\"" + kCrlf;
}

} // namespace

MultipartForm::MultipartForm(QByteArray boundary) : boundary_(std::move(boundary)) {}

void MultipartForm::addText(const QByteArray &name, const QByteArray &value) { addPart(disposition(name), value); }

void MultipartForm::addBytes(const QByteArray &name, const QByteArray &bytes, const QByteArray &contentType) {
    addPart(disposition(name) + "Content-Type: " + contentType + kCrlf, bytes);
}

void MultipartForm::addPart(const QByteArray &headers, const QByteArray &content) {
    // A part named "a" with the value "1" adds --B, CR LF, the Content-Disposition line, an empty
    // line, then 1 and CR LF.
    parts_ += "--" + boundary_ + kCrlf + headers + kCrlf + content + kCrlf;
}

QByteArray MultipartForm::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

QByteArray MultipartForm::body() const { return parts_ + "--" + boundary_ + "--" + kCrlf; }

// Random enough that it never occurs inside a configuration file.
QByteArray MultipartForm::randomBoundary() {
    QByteArray boundary = "ks-boundary-";
    for (int i = 0; i < kBoundaryRandomLength; ++i) {
        // Each of the 32 characters is drawn uniformly from the 62 digits and letters.
        boundary += kBoundaryAlphabet[QRandomGenerator::global()->bounded(kBoundaryAlphabet.size())];
    }
    return boundary;
}

} // namespace ks
