#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace ks {

// The addresses of a school's range to sweep: start to end inclusive, without the addresses
// whose last octet is 0 or 255, and never more than 5000.
class IPGenerator {
public:
    static constexpr qsizetype kMaxAddresses = 5000;

    // Fails with ArgumentError for a text that is no IPv4 address and with
    // "Invalid ip range! <start> > <end>" for an end below the start.
    IPGenerator(const QString &start, const QString &end);

    const QHostAddress &ipStart() const { return ipStart_; }
    const QHostAddress &ipEnd() const { return ipEnd_; }

    QList<QHostAddress> ipList() const;

private:
    QHostAddress ipStart_;
    QHostAddress ipEnd_;
};

} // namespace ks
