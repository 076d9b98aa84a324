#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace ks {

// The firmware files of an archive: name and bytes, in archive order.
class FWArchive {
public:
    using FwFiles = QList<std::pair<QString, QByteArray>>;

    const FwFiles &fwFiles() const { return fwFiles_; }

protected:
    // A name seen before keeps its first place and takes the later bytes.
    void addFwFile(const QString &name, const QByteArray &bytes);

private:
    FwFiles fwFiles_;
};

} // namespace ks
