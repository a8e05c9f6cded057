#pragma once

#include <string>

#include "catalogue/catalogue_marks.h"
#include "catalogue/sqlite_db.h"

namespace zem {

/// The first parameter number the mark filter binds; those before it are the query's own.
inline constexpr int kMarkFilterParameter = 20;

/// " AND v.sound_hash IN (...)": the part of a voice query (voices as v) that keeps the voices
/// whose sound has the marks asked for; empty when none are.
std::string markFilterSql(const MarkFilter& filter);
/// Binds the filter's values, from kMarkFilterParameter on.
void bindMarkFilter(sqlite::Statement& statement, const MarkFilter& filter);

}  // namespace zem
