#pragma once

namespace tidewell {

class SqliteConnection;

// A write transaction: taken at once (so a second writer waits instead of failing halfway),
// rolled back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection &connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteConnection &connection_;
    bool open_ = true;
};

} // namespace tidewell
