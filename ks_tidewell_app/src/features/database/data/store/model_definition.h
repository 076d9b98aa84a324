#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tidewell {

// An (id, uid) pair of the model.
struct IdUid {
    int id = 0;
    quint64 uid = 0;

    friend bool operator==(const IdUid &, const IdUid &) = default;
};

// Published property type codes.
enum class PropertyType : int {
    Bool = 1,
    Long = 6,
    String = 9,
    Date = 10,
    Relation = 11,
    ByteVector = 23,
};

// Published property flags.
namespace PropertyFlags {
constexpr int id = 1;
constexpr int indexed = 8;
constexpr int indexPartialSkipZero = 512;
constexpr int indexHash = 2048;
} // namespace PropertyFlags

struct ModelProperty {
    IdUid id;
    QString name;
    PropertyType type = PropertyType::Long;
    int flags = 0;
    std::optional<IdUid> index;
    // The target entity of a relation.
    QString relationTarget;
    // Our own: the text is kept reversed beside it, with an index, for fast "ends with" queries.
    bool endsWithIndex = false;
};

struct ModelEntity {
    IdUid id;
    QString name;
    int flags = 0;
    // In order; the first one with PropertyFlags::id holds the object id.
    std::vector<ModelProperty> properties;
    IdUid lastPropertyId;

    // Position of a property in properties; -1 when the entity has no such property id.
    int indexOf(int propertyId) const;
    int idPropertyIndex() const;
};

// The model a store is opened with. A store records it and opens only with an identical one.
struct ModelDefinition {
    std::vector<ModelEntity> entities;
    IdUid lastEntityId;
    IdUid lastIndexId;
    IdUid lastRelationId;
    std::vector<quint64> retiredEntityUids;
    std::vector<quint64> retiredPropertyUids;
    std::vector<quint64> retiredIndexUids;
    std::vector<quint64> retiredRelationUids;

    // Fails with ArgumentError for an entity id that is not in the model.
    const ModelEntity &entity(int entityId) const;
    // Every value above in one text, the same for equal models.
    QByteArray canonicalText() const;
};

} // namespace tidewell
