/*
 * Turns a store model into one compact JSON text and looks up entities and properties by id.
 * canonicalText writes each entity with its properties, then the model's last ids and retired
 * uids. QJsonObject keeps its keys sorted, so the text does not depend on the order in which keys
 * are inserted; arrays keep the order of the vectors.
 */
#include "ks_tidewell_app/src/features/database/data/store/model_definition.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tidewell {

namespace {

// As text: a uid does not fit the double that JSON numbers are read as.
QJsonValue uidValue(quint64 uid) { return QString::number(uid); }

// A pair is written as [id, "uid"], a two-element array.
QJsonArray idUid(const IdUid &value) { return {value.id, uidValue(value.uid)}; }

QJsonArray uids(const std::vector<quint64> &values) {
    QJsonArray array;
    for (const quint64 uid : values) {
        array.append(uidValue(uid));
    }
    return array;
}

QJsonObject propertyJson(const ModelProperty &property) {
    QJsonObject json{{QStringLiteral("id"), idUid(property.id)},
                     {QStringLiteral("name"), property.name},
                     {QStringLiteral("type"), int(property.type)},
                     {QStringLiteral("flags"), property.flags},
                     {QStringLiteral("relationTarget"), property.relationTarget},
                     {QStringLiteral("endsWithIndex"), property.endsWithIndex}};
    // The key is left out when the property has no index, so the text tells "no index" apart from
    // an index of id 0.
    if (property.index) {
        json.insert(QStringLiteral("index"), idUid(*property.index));
    }
    return json;
}

QJsonObject entityJson(const ModelEntity &entity) {
    QJsonArray properties;
    for (const ModelProperty &property : entity.properties) {
        properties.append(propertyJson(property));
    }
    return {{QStringLiteral("id"), idUid(entity.id)},
            {QStringLiteral("name"), entity.name},
            {QStringLiteral("flags"), entity.flags},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("lastPropertyId"), idUid(entity.lastPropertyId)}};
}

} // namespace

// A linear search that returns the first property with the id.
int ModelEntity::indexOf(int propertyId) const {
    for (std::size_t i = 0; i < properties.size(); ++i) {
        if (properties[i].id.id == propertyId) {
            return int(i);
        }
    }
    return -1;
}

// The first property flagged as id wins; a model without one fails here.
int ModelEntity::idPropertyIndex() const {
    for (std::size_t i = 0; i < properties.size(); ++i) {
        if (properties[i].flags & PropertyFlags::id) {
            return int(i);
        }
    }
    throw ks::ArgumentError(QStringLiteral("Entity %1 has no id property").arg(name));
}

// The first entity with the id is returned.
const ModelEntity &ModelDefinition::entity(int entityId) const {
    for (const ModelEntity &entity : entities) {
        if (entity.id.id == entityId) {
            return entity;
        }
    }
    throw ks::ArgumentError(QStringLiteral("No entity with id %1 in the model").arg(entityId));
}

QByteArray ModelDefinition::canonicalText() const {
    QJsonArray entityArray;
    for (const ModelEntity &entity : entities) {
        entityArray.append(entityJson(entity));
    }
    // Array order counts: the same entities or uids listed in another order give another text.
    const QJsonObject json{{QStringLiteral("entities"), entityArray},
                           {QStringLiteral("lastEntityId"), idUid(lastEntityId)},
                           {QStringLiteral("lastIndexId"), idUid(lastIndexId)},
                           {QStringLiteral("lastRelationId"), idUid(lastRelationId)},
                           {QStringLiteral("retiredEntityUids"), uids(retiredEntityUids)},
                           {QStringLiteral("retiredPropertyUids"), uids(retiredPropertyUids)},
                           {QStringLiteral("retiredIndexUids"), uids(retiredIndexUids)},
                           {QStringLiteral("retiredRelationUids"), uids(retiredRelationUids)}};
    // Compact output has no whitespace, so equal models give equal bytes.
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace tidewell
