#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/ProductionRecord.h"

namespace velmora {

// Which records an export takes; empty fields take all.
struct RecordFilter {
  std::string since;  // UTC, compared with the start ("2026-12-01" or a full time)
  std::string until;  // exclusive
  std::string lot;
  std::string station;
};

// What `records verify` found: how many records it checked and the first that does not match.
struct ChainCheck {
  long long checked = 0;
  std::string firstBadId;  // "" when every record matches
  std::string reason;
};

// The production records in one database: a SQLite file on the bench or a line's PostgreSQL, one
// schema for both through Qt's SQL drivers. One object per thread: a connection is not shared.
class RecordStore {
 public:
  enum class Engine { Sqlite, Postgres };

  // "postgresql://user[:password]@host[:port]/db[?host=/socket/dir]" names a line's server; any
  // other text is a SQLite file, created 0600 when missing. The schema is created or migrated;
  // null with the reason in error when the database cannot be used.
  static std::unique_ptr<RecordStore> Open(const QString& url, std::string& error);
  static bool IsServerUrl(const QString& url);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  Engine engine() const { return m_engine; }

  // Chains a new record to its station's last one and stores it with its points, all in one
  // transaction: afterwards it is either complete or absent.
  bool Add(ProductionRecord& record, std::string& error);
  // Stores a record chained on its bench; a record already held (same id) is left as it is.
  bool Receive(const ProductionRecord& record, std::string& error);

  // The bench's queue for the line: records not yet forwarded, oldest first.
  std::vector<ProductionRecord> Unforwarded(int limit, std::string& error);
  bool MarkForwarded(const std::string& id, std::string& error);
  std::optional<long long> UnforwardedCount(std::string& error);

  // Every record of one radio, newest first.
  std::vector<ProductionRecord> History(const std::string& serial, std::string& error);
  std::vector<ProductionRecord> Select(const RecordFilter& filter, std::string& error);
  // Walks every station's chain in order and recomputes each record's hash.
  ChainCheck Verify(std::string& error);

 private:
  friend class LotQuery;  // a lot's statistics read the tables in bulk
  RecordStore(Engine engine, QString connection);
  QSqlDatabase Db() const;
  bool Begin(std::string& error);
  enum class Duplicate { Refuse, Keep };
  bool Insert(const ProductionRecord& record, Duplicate duplicate, std::string& error);
  std::vector<ProductionRecord> Load(const QString& where, const QVariantList& values,
                                     const QString& order, std::string& error);

  Engine m_engine;
  QString m_connection;
};

}  // namespace velmora
