/*
 * Builds the shared DeviceDB records the device-list tests use, setting only MAC, school, address,
 * and the optional hardware type and configuration version. Every other field keeps the DeviceDB
 * default, and each call makes a new object, so a test can change one record in place.
 */
#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <QHostAddress>

#include <memory>
#include <optional>

// A listed device with the fields the device-list tests look at.
inline tidewell::DeviceDBPtr listedDevice(const QString &mac, qint64 schoolRef,
                                          const QString &ip = QStringLiteral("10.0.0.1"),
                                          std::optional<QString> hwdevtype = std::nullopt,
                                          std::optional<QString> cfgVer = std::nullopt) {
    auto device = std::make_shared<tidewell::DeviceDB>();
    device->mac = mac;
    device->schoolRef = schoolRef;
    device->ip = QHostAddress(ip);
    device->hwdevtype = std::move(hwdevtype);
    device->cfgVer = std::move(cfgVer);
    return device;
}
