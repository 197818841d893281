#pragma once

// Everything the generated table classes build on.
#include "core/database/row_format.h"
#include "core/database/sql_row.h"
#include "core/database/statement.h"
#include "core/database/table.h"
#include "core/database/table_meta.h"
#include "core/database/validation_result.h"
#include "core/database/value.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
