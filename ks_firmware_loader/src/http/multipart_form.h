#pragma once

#include <QByteArray>

namespace ks {

// A multipart/form-data body (RFC 7578) whose parts keep the order in which they were added.
class MultipartForm {
public:
    explicit MultipartForm(QByteArray boundary = randomBoundary());

    void addText(const QByteArray &name, const QByteArray &value);
    // A part without a file name.
    void addBytes(const QByteArray &name, const QByteArray &bytes, const QByteArray &contentType);

    // "multipart/form-data; boundary=..."
    QByteArray contentType() const;
    QByteArray body() const;

    static QByteArray randomBoundary();

private:
    void addPart(const QByteArray &headers, const QByteArray &content);

    QByteArray boundary_;
    QByteArray parts_;
};

} // namespace ks
