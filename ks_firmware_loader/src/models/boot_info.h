#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <memory>
#include <optional>

namespace ks {

struct FWVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // "major.minor.patch" in decimal.
    QString toString() const;
};

struct BootInfoHeader {
    int version = 0;
    FWVersion blVersion;
    int devTypeId = 0;
    // Only header versions above 5 carry it.
    std::optional<quint16> sid;
};

// How the bootloader is reached, with the bytes that describe it.
class BootInfoTransport {
public:
    virtual ~BootInfoTransport() = default;
    const QByteArray &bytes() const { return bytes_; }

    // Kind 2 is serial, kind 8 network; any other kind fails.
    static std::shared_ptr<const BootInfoTransport> create(quint8 kind, QByteArray bytes);

protected:
    explicit BootInfoTransport(QByteArray bytes) : bytes_(std::move(bytes)) {}

private:
    QByteArray bytes_;
};

class BootInfoSerialTransport : public BootInfoTransport {
public:
    explicit BootInfoSerialTransport(QByteArray bytes) : BootInfoTransport(std::move(bytes)) {}
};

class BootInfoNetworkTransport : public BootInfoTransport {
public:
    static constexpr int kSize = 8;
    // Fails when fewer than 8 bytes describe the network.
    explicit BootInfoNetworkTransport(QByteArray bytes);

    QHostAddress networkAddress() const;
    // "00:1a:2b:0c"
    QString macLow4Octets() const;
};

// What a device in its bootloader reports about itself.
struct BootInfo {
    BootInfoHeader header;
    std::shared_ptr<const BootInfoTransport> transport;

    // The data of a READ_BOOT_INFO response.
    static BootInfo parse(const QByteArray &data);
};

} // namespace ks
