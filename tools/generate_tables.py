#!/usr/bin/env python3
"""Writes the table classes of the local database from their descriptions.

Usage: generate_tables.py <order file> <output dir> <group.tables>...

Each description file (src/core/database/schema/<group>.tables) becomes
<output dir>/generated/<group>.g.h and .g.cpp; the registry of every table in the
fixed order of the order file becomes <output dir>/database.g.h and .cpp.
The format is documented in docs/ARCHITECTURE.md ("Adding a table").
"""

import os
import re
import shlex
import sys

TYPES = {
    # description type: (C++ type, SQL type)
    "integer": ("qint64", "INTEGER"),
    "real": ("double", "REAL"),
    "text": ("QString", "TEXT"),
    "boolean": ("bool", "INTEGER"),
    "datetime": ("QDateTime", "INTEGER"),
}
ENUM = {"integer": "Integer", "real": "Real", "text": "Text", "boolean": "Boolean", "datetime": "DateTime"}
SCHEMA_VERSION = 66
MAX_COLUMNS = 128
NOW_SQL = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"


class DescriptionError(Exception):
    pass


def camel(name, upper):
    parts = name.split("_")
    out = parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])
    return out[:1].upper() + out[1:] if upper else out


def cxx_str(text):
    """A C++ char16_t literal of the text (UTF-8 source, escapes for quote and backslash)."""
    return 'u"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def sql_text_literal(text):
    return "'" + text.replace("'", "''") + "'"


class Column:
    def __init__(self, table, tokens, where):
        if len(tokens) < 2:
            raise DescriptionError(f"{where}: a column needs a name and a type")
        self.sql = tokens[0]
        self.type = tokens[1]
        if not re.fullmatch(r"[a-z][a-z0-9_]*", self.sql):
            raise DescriptionError(f"{where}: column name '{self.sql}' is not snake case")
        if self.type not in TYPES:
            raise DescriptionError(f"{where}: unknown type '{self.type}' (one of {', '.join(TYPES)})")
        self.field = camel(self.sql, False)
        self.nullable = False
        self.default_kind = "None"  # None, Constant, CurrentTime
        self.default_sql = ""
        self.default_raw = None
        self.autoinc = False
        self.constraint = ""
        self.since = 0
        self.fill = ""
        for tok in tokens[2:]:
            key, eq, val = tok.partition("=")
            if tok == "null":
                self.nullable = True
            elif tok == "autoincrement":
                self.autoinc = True
            elif key == "default" and eq:
                self.default_raw = val
            elif key == "ref" and eq:
                self._set_constraint(f"REFERENCES {val} (id)", where)
            elif key == "constraint" and eq:
                self._set_constraint(val, where)
            elif key == "since" and eq:
                self.since = int(val)
            elif key == "field" and eq:
                self.field = val
            elif key == "fill" and eq:
                self.fill = val
            else:
                raise DescriptionError(f"{where}: unknown column attribute '{tok}'")
        if self.autoinc:
            if self.type != "integer":
                raise DescriptionError(f"{where}: autoincrement needs an integer column")
            self._set_constraint("PRIMARY KEY AUTOINCREMENT", where)
        if self.type == "boolean":
            self._set_constraint(f'CHECK ("{self.sql}" IN (0, 1))', where)
        if self.default_raw is not None:
            self._parse_default(where)
        if self.fill and (self.since == 0 or self.default_kind != "None" or self.nullable):
            raise DescriptionError(f"{where}: fill= is only for a NOT NULL column without default added by since=")
        self.required = not self.nullable and self.default_kind == "None" and not self.autoinc

    def _set_constraint(self, text, where):
        if self.constraint:
            raise DescriptionError(f"{where}: a column has at most one constraint text")
        self.constraint = text

    def _parse_default(self, where):
        raw = self.default_raw
        t = self.type
        self.default_kind = "Constant"
        if t == "text":
            self.default_sql = sql_text_literal(raw)
        elif t == "integer":
            if not re.fullmatch(r"-?\d+", raw):
                raise DescriptionError(f"{where}: integer default '{raw}'")
            self.default_sql = raw
        elif t == "real":
            if not re.fullmatch(r"-?\d+(\.\d+)?", raw):
                raise DescriptionError(f"{where}: real default '{raw}'")
            self.default_sql = raw if "." in raw else raw + ".0"
        elif t == "boolean":
            if raw not in ("true", "false"):
                raise DescriptionError(f"{where}: boolean default must be true or false")
            self.default_sql = "1" if raw == "true" else "0"
        elif t == "datetime":
            if raw == "now":
                self.default_kind = "CurrentTime"
                self.default_sql = NOW_SQL
            elif re.fullmatch(r"-?\d+", raw):
                self.default_sql = raw
            else:
                raise DescriptionError(f"{where}: datetime default must be now or Unix seconds")

    @property
    def cxx(self):
        base = TYPES[self.type][0]
        return f"std::optional<{base}>" if self.nullable else base

    @property
    def base_cxx(self):
        return TYPES[self.type][0]


class Table:
    def __init__(self, tokens, where, group):
        if len(tokens) < 2:
            raise DescriptionError(f"{where}: 'table <sql_name> row=<RowClass> ...'")
        self.sql = tokens[1]
        self.group = group
        self.where = where
        if not re.fullmatch(r"[a-z][a-z0-9_]*", self.sql):
            raise DescriptionError(f"{where}: table name '{self.sql}' is not snake case")
        self.row = None
        self.since = 1
        self.key = []
        self.unique = []
        self.copy_with = False
        self.copy_keeps = []
        self.row_insert = False
        self.no_insert = False
        for tok in tokens[2:]:
            key, eq, val = tok.partition("=")
            if key == "row" and eq:
                self.row = val
            elif key == "since" and eq:
                self.since = int(val)
            elif key == "key" and eq:
                self.key = [c.strip() for c in val.split(",") if c.strip()]
            elif key == "unique" and eq:
                self.unique.append([c.strip() for c in val.split(",") if c.strip()])
            elif tok == "copyWith":
                self.copy_with = True
            elif key == "copyKeeps" and eq:
                self.copy_keeps = [c.strip() for c in val.split(",") if c.strip()]
            elif tok == "rowInsert":
                self.row_insert = True
            elif tok == "noInsert":
                self.no_insert = True
            else:
                raise DescriptionError(f"{where}: unknown table attribute '{tok}'")
        if not self.row:
            raise DescriptionError(f"{where}: table {self.sql} needs row=<RowClass>")
        if not 1 <= self.since <= SCHEMA_VERSION:
            raise DescriptionError(f"{where}: since={self.since} is outside 1..{SCHEMA_VERSION}")
        self.columns = []
        self.indexes = []  # (columns text, since, partial-index condition or "")
        self.cls = camel(self.sql, True)
        self.table_cls = self.cls + "Table"
        self.companion = self.cls + "Companion"
        self.accessor = camel(self.sql, False)

    def add_index(self, rest, where):
        cols, since, cond = [], None, ""
        for tok in rest:
            if tok.startswith("since="):
                since = int(tok[6:])
            elif tok.startswith("where="):
                cond = tok[6:]
            elif tok.startswith("("):
                # An expression, quoted as one word, taken as it stands: a query's ORDER
                # BY uses the index only when it spells the same expression.
                cols.append(tok.rstrip(","))
            else:
                cols.extend(c for c in tok.split(",") if c)
        if since is None or not cols:
            raise DescriptionError(f"{where}: 'index <column>[:desc][, <column>...] since=<version> [where=\"<condition>\"]'")
        names = [col.sql for col in self.columns]
        for i, c in enumerate(cols):
            if c.startswith("("):
                continue
            # "created_at:desc": the column in descending order, so that one index serves
            # an order of mixed directions and, read backwards, its exact reverse.
            name, _, order = c.partition(":")
            if name not in names:
                raise DescriptionError(f"{where}: index column '{name}' is not a column of {self.sql}")
            if order not in ("", "desc"):
                raise DescriptionError(f"{where}: index column '{c}': the only order suffix is ':desc'")
            cols[i] = name + " DESC" if order else name
        if since > SCHEMA_VERSION or since < 1:
            raise DescriptionError(f"{where}: index since={since} is outside 1..{SCHEMA_VERSION}")
        self.indexes.append((", ".join(cols), since, cond))

    def finish(self):
        names = [c.sql for c in self.columns]
        fields = [c.field for c in self.columns]
        if not self.columns:
            raise DescriptionError(f"{self.where}: table {self.sql} has no columns")
        if len(self.columns) > MAX_COLUMNS:
            raise DescriptionError(f"{self.where}: more than {MAX_COLUMNS} columns")
        for seq, what in ((names, "column"), (fields, "field")):
            dup = {n for n in seq if seq.count(n) > 1}
            if dup:
                raise DescriptionError(f"{self.where}: duplicate {what} names {sorted(dup)} in {self.sql}")
        for k in self.key + [c for u in self.unique for c in u]:
            if k not in names:
                raise DescriptionError(f"{self.where}: key column '{k}' is not a column of {self.sql}")
        if self.copy_keeps and not self.copy_with:
            raise DescriptionError(f"{self.where}: {self.sql} has copyKeeps= without copyWith")
        for k in self.copy_keeps:
            if k not in names:
                raise DescriptionError(f"{self.where}: copyKeeps column '{k}' is not a column of {self.sql}")
        auto = [c for c in self.columns if c.autoinc]
        if auto and self.key:
            raise DescriptionError(f"{self.where}: {self.sql} has both an autoincrement column and key=")
        if not auto and not self.key:
            raise DescriptionError(f"{self.where}: {self.sql} needs an 'autoincrement' id or key=<column>")
        self.primary = [auto[0].sql] if auto else self.key
        for c in self.columns:
            if c.since and c.since <= self.since:
                raise DescriptionError(
                    f"{self.where}: column {self.sql}.{c.sql} since={c.since} must come after the table (since={self.since})")
            if c.since > SCHEMA_VERSION:
                raise DescriptionError(f"{self.where}: column {self.sql}.{c.sql} since={c.since} is too new")
            if c.since and c.sql in self.primary:
                raise DescriptionError(f"{self.where}: a key column cannot be added later")


def parse(path, group):
    tables = []
    cur = None
    with open(path, encoding="utf-8") as f:
        for no, line in enumerate(f, 1):
            where = f"{path}:{no}"
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            try:
                tokens = shlex.split(stripped, comments=True, posix=True)
            except ValueError as e:
                raise DescriptionError(f"{where}: {e}")
            if not tokens:
                continue
            if tokens[0] == "table":
                if cur:
                    cur.finish()
                cur = Table(tokens, where, group)
                tables.append(cur)
            elif cur is None:
                raise DescriptionError(f"{where}: a column before the first 'table' line")
            elif tokens[0] == "index":
                cur.add_index(tokens[1:], where)
            else:
                cur.columns.append(Column(cur, tokens, where))
    if cur:
        cur.finish()
    return tables


# ---------------------------------------------------------------- C++ writers

def write_description(w, name, cols, text_of):
    """The body of a toString(): the field names as one constant table and the texts
    handed to one shared joiner. A chain of QString additions per field cost the
    optimiser a fifth of each generated unit's time."""
    names = ", ".join(f'u"{c.field}"' for c in cols)
    texts = ", ".join(text_of(c) for c in cols)
    w(f"    static constexpr QStringView names[] = {{{names}}};")
    w(f"    const QString texts[] = {{{texts}}};")
    w(f"    return describeFields(u\"{name}\", names, texts);")


def to_string_expr(c, v):
    return f"rowText({v})"


def header(group, tables):
    o = []
    w = o.append
    w("// Generated by tools/generate_tables.py from src/core/database/schema/%s.tables. Do not edit." % group)
    w("#pragma once")
    w("")
    w('#include "core/database/generated_support.h"')
    w("")
    w("namespace brovan {")
    w("")
    for t in tables:
        w(f"struct {t.companion};")
        w(f"class {t.table_cls};")
    w("")
    for t in tables:
        # Row record.
        w(f"// A row of {t.sql}.")
        w(f"struct {t.row} {{")
        w(f"    using Table = {t.table_cls};")
        w(f"    using Companion = {t.companion};")
        for c in t.columns:
            init = ""
            if not c.nullable and c.type in ("integer", "real"):
                init = " = 0"
            elif not c.nullable and c.type == "boolean":
                init = " = false"
            w(f"    {c.cxx} {c.field}{init};")
        w("")
        w(f"    static constexpr int columnCount = {len(t.columns)};")
        w(f"    bool operator==(const {t.row}&) const = default;")
        w("    size_t hash() const;")
        w("    QString toString() const;")
        w("    QJsonObject toJson() const;")
        w("    // The value of one column (declared order) for views: date-times as QDateTime, NULL as an invalid QVariant.")
        w("    QVariant field(int column) const;")
        w("    // Every column by SQL name; with nullToAbsent, NULL values of nullable columns are left out.")
        w("    ColumnValues toColumns(bool nullToAbsent = false) const;")
        w("    // The row as an insert record with every column present.")
        w(f"    {t.companion} toCompanion() const;")
        if t.copy_with:
            if t.copy_keeps:
                kept = ", ".join(c.field for c in t.columns if c.sql in t.copy_keeps)
                w(f"    // The present columns of changes replace this row's; {kept} always stay.")
            w(f"    {t.row} copyWith(const {t.companion}& changes) const;")
        w("    static const QStringList& fieldNames();")
        w("};")
        w("")
        # Companion.
        w(f"// Insert and partial-update record of {t.sql}: each column present or absent.")
        w(f"struct {t.companion} {{")
        w(f"    using Table = {t.table_cls};")
        w(f"    using Row = {t.row};")
        for c in t.columns:
            w(f"    Value<{c.cxx}> {c.field};")
        w("")
        req = [c for c in t.columns if c.required]
        params = ", ".join(f"{c.cxx} {c.field}" for c in req)
        sep = ", " if params else ""
        if not t.no_insert:
            w(f"    // The required columns as plain values, every other column from rest.")
            w(f"    static {t.companion} insert({params}{sep}{t.companion} rest = {{}});")
        w(f"    {t.companion} copyWith(const {t.companion}& changes) const;")
        w(f"    bool operator==(const {t.companion}&) const = default;")
        w("    ColumnValues toColumns() const;")
        w("    QString toString() const;")
        w("    ColumnMask mask() const;")
        w("    // Binds the present values in declared order from index on; gives the next free index.")
        w("    int bind(Statement& st, int index) const;")
        w("    // The failures of the test before a write (required columns missing on insert).")
        w("    void check(ValidationResult& result, bool isInserting) const;")
        w("};")
        w("")
        # Table definition.
        w(f"// Definition of the table {t.sql}.")
        w(f"class {t.table_cls} : public Table {{")
        w("public:")
        w(f"    using Row = {t.row};")
        w(f"    using Companion = {t.companion};")
        w(f"    explicit {t.table_cls}(const void* database = nullptr, QString alias = {{}});")
        w("    static const TableMeta& staticMeta();")
        for i, c in enumerate(t.columns):
            w(f"    Column {c.field}() const {{ return column({i}); }}")
        w(f"    {t.table_cls} createAlias(QString alias) const {{ return {t.table_cls}(database(), std::move(alias)); }}")
        w("    using Table::validateIntegrity;")
        w(f"    ValidationResult validateIntegrity(const {t.companion}& record, bool isInserting) const;")
        w(f"    ValidationResult validateIntegrity(const {t.row}& record, bool isInserting) const;")
        w("    // Reads a result row by SQL column name, behind tablePrefix and a dot when given.")
        w(f"    {t.row} map(const SqlRow& row, QStringView tablePrefix = {{}}) const;")
        w("    // Reads the table's columns in declared order from result column first on.")
        w(f"    static {t.row} read(const Statement& st, int first = 0);")
        w("};")
        w("")
        w(f"inline size_t qHash(const {t.row}& r, size_t seed = 0) {{ return r.hash() ^ seed; }}")
        w("")
    w("} // namespace brovan")
    return "\n".join(o) + "\n"


def meta_block(t):
    o = []
    w = o.append
    n = t.sql
    w(f"const ColumnMeta k_{n}_columns[] = {{")
    for c in t.columns:
        dflt = cxx_str(c.default_sql) if c.default_sql else "{}"
        cons = cxx_str(c.constraint) if c.constraint else "{}"
        fill = cxx_str(c.fill) if c.fill else "{}"
        w(f"    {{{cxx_str(c.sql)}, {cxx_str(c.field)}, ColumnType::{ENUM[c.type]}, {str(c.nullable).lower()}, "
          f"DefaultKind::{c.default_kind}, {dflt}, {str(c.autoinc).lower()}, {cons}, {c.since}, "
          f"{str(c.required).lower()}, {fill}}},")
    w("};")
    w(f"const QStringView k_{n}_key[] = {{{', '.join(cxx_str(k) for k in t.primary)}}};")
    if t.indexes:
        w(f"const IndexMeta k_{n}_indexes[] = {{")
        for cols, since, cond in t.indexes:
            w(f"    {{{cxx_str(cols)}, {since}, {cxx_str(cond)}}},")
        w("};")
    if t.unique:
        w(f"const QStringView k_{n}_unique[] = {{{', '.join(cxx_str(', '.join(u)) for u in t.unique)}}};")
    idx = f"std::span<const IndexMeta>(k_{n}_indexes)" if t.indexes else "std::span<const IndexMeta>()"
    uni = f"std::span<const QStringView>(k_{n}_unique)" if t.unique else "std::span<const QStringView>()"
    w(f"const TableMeta k_{n}_meta{{{cxx_str(n)}, {cxx_str(t.row)}, {cxx_str(t.companion)}, {cxx_str(t.table_cls)}, "
      f"{cxx_str(t.accessor)}, {t.since}, std::span<const ColumnMeta>(k_{n}_columns), "
      f"std::span<const QStringView>(k_{n}_key), {str(bool(t.key)).lower()}, {idx}, {uni}}};")
    return o


READERS = {
    "integer": "readInt64",
    "real": "readDouble",
    "text": "readText",
    "boolean": "readBool",
    "datetime": "readDateTime",
}
FROM_VARIANT = {
    "integer": "variantToInt64",
    "real": "variantToDouble",
    "text": "variantToText",
    "boolean": "variantToBool",
    "datetime": "variantToDateTime",
}


def source(group, tables):
    o = []
    w = o.append
    w("// Generated by tools/generate_tables.py from src/core/database/schema/%s.tables. Do not edit." % group)
    w(f'#include "core/database/generated/{group}.g.h"')
    w("")
    w("using namespace Qt::Literals::StringLiterals;")
    w("")
    w("namespace brovan {")
    w("")
    w("namespace {")
    for t in tables:
        o.extend(meta_block(t))
    w("} // namespace")
    w("")
    for t in tables:
        R, C, T = t.row, t.companion, t.table_cls
        cols = t.columns
        # ---- row
        w(f"size_t {R}::hash() const")
        w("{")
        w("    size_t h = 0;")
        for c in cols:
            w(f"    h = hashCombine(h, {c.field});")
        w("    return h;")
        w("}")
        w("")
        w(f"QString {R}::toString() const")
        w("{")
        write_description(w, R, cols, lambda c: f"rowText({c.field})")
        w("}")
        w("")
        w(f"QJsonObject {R}::toJson() const")
        w("{")
        w("    QJsonObject o;")
        for c in cols:
            w(f"    o.insert(u\"{c.field}\"_s, jsonValue({c.field}));")
        w("    return o;")
        w("}")
        w("")
        w(f"QVariant {R}::field(int column) const")
        w("{")
        w("    switch (column) {")
        for i, c in enumerate(cols):
            w(f"    case {i}: return toVariant({c.field});")
        w("    }")
        w("    return {};")
        w("}")
        w("")
        w(f"ColumnValues {R}::toColumns(bool nullToAbsent) const")
        w("{")
        w("    ColumnValues v;")
        w(f"    v.reserve({len(cols)});")
        for c in cols:
            if c.nullable:
                w(f"    if (!nullToAbsent || {c.field})")
                w(f"        v.append({{u\"{c.sql}\"_s, toVariant({c.field})}});")
            else:
                w(f"    v.append({{u\"{c.sql}\"_s, toVariant({c.field})}});")
        w("    Q_UNUSED(nullToAbsent);")
        w("    return v;")
        w("}")
        w("")
        w(f"{C} {R}::toCompanion() const")
        w("{")
        w(f"    {C} c;")
        for c in cols:
            w(f"    c.{c.field} = {c.field};")
        w("    return c;")
        w("}")
        w("")
        if t.copy_with:
            w(f"{R} {R}::copyWith(const {C}& changes) const")
            w("{")
            w(f"    {R} r = *this;")
            for c in cols:
                if c.sql in t.copy_keeps:
                    continue
                w(f"    if (changes.{c.field}.present())")
                w(f"        r.{c.field} = changes.{c.field}.value();")
            w("    return r;")
            w("}")
            w("")
        w(f"const QStringList& {R}::fieldNames()")
        w("{")
        names = ", ".join('u"' + c.field + '"_s' for c in cols)
        w(f"    static const QStringList names{{{names}}};")
        w("    return names;")
        w("}")
        w("")
        # ---- companion
        req = [c for c in cols if c.required]
        params = ", ".join(f"{c.cxx} {c.field}" for c in req)
        sep = ", " if params else ""
        if not t.no_insert:
            w(f"{C} {C}::insert({params}{sep}{C} rest)")
            w("{")
            for c in req:
                w(f"    rest.{c.field} = std::move({c.field});")
            w("    return rest;")
            w("}")
            w("")
        w(f"{C} {C}::copyWith(const {C}& changes) const")
        w("{")
        w(f"    {C} c = *this;")
        for c in cols:
            w(f"    if (changes.{c.field}.present())")
            w(f"        c.{c.field} = changes.{c.field};")
        w("    return c;")
        w("}")
        w("")
        w(f"ColumnValues {C}::toColumns() const")
        w("{")
        w("    ColumnValues v;")
        for c in cols:
            w(f"    if ({c.field}.present())")
            w(f"        v.append({{u\"{c.sql}\"_s, toVariant({c.field}.value())}});")
        w("    return v;")
        w("}")
        w("")
        w(f"QString {C}::toString() const")
        w("{")
        write_description(w, C, cols, lambda c: f"{c.field}.toString()")
        w("}")
        w("")
        w(f"ColumnMask {C}::mask() const")
        w("{")
        w("    ColumnMask m;")
        for i, c in enumerate(cols):
            w(f"    if ({c.field}.present())")
            w(f"        m.set({i});")
        w("    return m;")
        w("}")
        w("")
        w(f"int {C}::bind(Statement& st, int index) const")
        w("{")
        for c in cols:
            w(f"    if ({c.field}.present())")
            w(f"        st.bind(index++, {c.field}.value());")
        w("    return index;")
        w("}")
        w("")
        w(f"void {C}::check(ValidationResult& result, bool isInserting) const")
        w("{")
        # A present date-time that is invalid would be bound as NULL: in a NOT NULL
        # column the engine refuses it with a bare error, so the test names it first.
        dts = [c for c in t.columns if c.type == "datetime" and not c.nullable]
        for c in dts:
            w(f"    if ({c.field}.present() && !{c.field}.value().isValid())")
            w(f"        result.addInvalidDateTime(u\"{c.field}\"_s);")
        # A null text would be bound as '' and pass for an empty value never given.
        texts = [c for c in t.columns if c.type == "text" and not c.nullable]
        for c in texts:
            w(f"    if ({c.field}.present() && {c.field}.value().isNull())")
            w(f"        result.addNullText(u\"{c.field}\"_s);")
        if req:
            w("    if (!isInserting)")
            w("        return;")
            for c in req:
                w(f"    if (!{c.field}.present())")
                w(f"        result.addMissing(u\"{c.field}\"_s);")
        else:
            if not dts:
                w("    Q_UNUSED(result);")
            w("    Q_UNUSED(isInserting);")
        w("}")
        w("")
        # ---- table
        w(f"{T}::{T}(const void* database, QString alias) : Table(staticMeta(), database, std::move(alias)) {{ }}")
        w("")
        w(f"const TableMeta& {T}::staticMeta()")
        w("{")
        w(f"    return k_{t.sql}_meta;")
        w("}")
        w("")
        w(f"ValidationResult {T}::validateIntegrity(const {C}& record, bool isInserting) const")
        w("{")
        w("    ValidationResult r(record.toString());")
        w("    record.check(r, isInserting);")
        w("    return r;")
        w("}")
        w("")
        w(f"ValidationResult {T}::validateIntegrity(const {R}& record, bool isInserting) const")
        w("{")
        w("    return validateColumns(record.toColumns(true), isInserting, record.toString());")
        w("}")
        w("")
        w(f"{R} {T}::map(const SqlRow& row, QStringView tablePrefix) const")
        w("{")
        w("    const QString p = tablePrefix.isEmpty() ? QString() : tablePrefix.toString() + u'.';")
        w(f"    {R} r;")
        for c in cols:
            fn = FROM_VARIANT[c.type]
            if c.nullable:
                w(f"    r.{c.field} = optionalFrom(row.value(p + u\"{c.sql}\"_s), {fn});")
            else:
                w(f"    r.{c.field} = {fn}(row.required(p + u\"{c.sql}\"_s));")
        w("    return r;")
        w("}")
        w("")
        w(f"{R} {T}::read(const Statement& st, int first)")
        w("{")
        w(f"    {R} r;")
        for i, c in enumerate(cols):
            fn = READERS[c.type]
            if c.nullable:
                w(f"    r.{c.field} = st.{fn}Opt(first + {i});")
            else:
                w(f"    r.{c.field} = st.{fn}(first + {i}, u\"{t.sql}.{c.sql}\");")
        w("    return r;")
        w("}")
        w("")
    w("} // namespace brovan")
    return "\n".join(o) + "\n"


def registry(order, tables):
    by_name = {t.sql: t for t in tables}
    present = [by_name[n] for n in order if n in by_name]
    groups = []
    for t in tables:
        if t.group not in groups:
            groups.append(t.group)
    h = []
    w = h.append
    w("// Generated by tools/generate_tables.py. Do not edit.")
    w("#pragma once")
    w("")
    w('#include "core/database/table_meta.h"')
    w("")
    w("#include <atomic>")
    w("#include <memory>")
    w("#include <mutex>")
    w("#include <vector>")
    w("")
    w("namespace brovan {")
    w("")
    w("class Table;")
    for t in present:
        w(f"class {t.table_cls};")
    w("")
    w("// Every described table in the fixed registry order (creation and wipe walk it).")
    w("const std::vector<const TableMeta*>& allTableMetas();")
    w(f"constexpr int describedTableCount = {len(present)};")
    w("// Every table of the fixed order, described yet or not (table_order.txt).")
    w("const std::vector<QStringView>& fixedTableOrder();")
    w("")
    w("// One accessor per table; each table object is built on first access and kept.")
    w("class GeneratedDatabase {")
    w("public:")
    w("    GeneratedDatabase();")
    w("    virtual ~GeneratedDatabase();")
    w("    GeneratedDatabase(const GeneratedDatabase&) = delete;")
    w("    GeneratedDatabase& operator=(const GeneratedDatabase&) = delete;")
    w("")
    for t in present:
        w(f"    {t.table_cls}& {t.accessor}();")
    w("")
    w("    // The table objects in registry order.")
    w("    std::vector<const Table*> allTables();")
    w("    std::vector<const Table*> allSchemaEntities() { return allTables(); }")
    w("")
    w("private:")
    w("    std::mutex m_tablesMutex;")
    for t in present:
        w(f"    std::atomic<{t.table_cls}*> m_{t.accessor}{{nullptr}};")
    w("};")
    w("")
    w("} // namespace brovan")
    c = []
    w = c.append
    w("// Generated by tools/generate_tables.py. Do not edit.")
    w('#include "core/database/database.g.h"')
    for g in groups:
        w(f'#include "core/database/generated/{g}.g.h"')
    w("")
    w("namespace brovan {")
    w("")
    w("const std::vector<const TableMeta*>& allTableMetas()")
    w("{")
    w("    static const std::vector<const TableMeta*> metas{")
    for t in present:
        w(f"        &{t.table_cls}::staticMeta(),")
    w("    };")
    w("    return metas;")
    w("}")
    w("")
    w("const std::vector<QStringView>& fixedTableOrder()")
    w("{")
    w("    static const std::vector<QStringView> order{")
    for n in order:
        w(f"        {cxx_str(n)},")
    w("    };")
    w("    return order;")
    w("}")
    w("")
    w("GeneratedDatabase::GeneratedDatabase() = default;")
    w("")
    w("GeneratedDatabase::~GeneratedDatabase()")
    w("{")
    for t in present:
        w(f"    delete m_{t.accessor}.load();")
    w("}")
    w("")
    for t in present:
        w(f"{t.table_cls}& GeneratedDatabase::{t.accessor}()")
        w("{")
        w(f"    if (auto* t = m_{t.accessor}.load(std::memory_order_acquire))")
        w("        return *t;")
        w("    std::lock_guard lock(m_tablesMutex);")
        w(f"    if (!m_{t.accessor}.load())")
        w(f"        m_{t.accessor}.store(new {t.table_cls}(this), std::memory_order_release);")
        w(f"    return *m_{t.accessor}.load();")
        w("}")
        w("")
    w("std::vector<const Table*> GeneratedDatabase::allTables()")
    w("{")
    w("    return {")
    for t in present:
        w(f"        &{t.accessor}(),")
    w("    };")
    w("}")
    w("")
    w("} // namespace brovan")
    return "\n".join(h) + "\n", "\n".join(c) + "\n"


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    order_file, out_dir, files = argv[0], argv[1], argv[2:]
    order = []
    with open(order_file, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                order.append(line)
    try:
        if len(set(order)) != len(order):
            raise DescriptionError(f"{order_file}: a table is listed twice")
        all_tables = []
        groups = {}
        for path in sorted(files):
            group = os.path.basename(path).removesuffix(".tables")
            tables = parse(path, group)
            groups[group] = tables
            all_tables.extend(tables)
        seen = {}
        for t in all_tables:
            if t.sql in seen:
                raise DescriptionError(f"{t.where}: table {t.sql} is also described at {seen[t.sql]}")
            seen[t.sql] = t.where
            if t.sql not in order:
                raise DescriptionError(f"{t.where}: table {t.sql} is missing from {order_file}")
        for kind in ("row", "cls"):
            names = [getattr(t, kind) for t in all_tables]
            dup = {n for n in names if names.count(n) > 1}
            if dup:
                raise DescriptionError(f"class names used twice: {sorted(dup)}")
    except DescriptionError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    for group, tables in groups.items():
        write_if_changed(os.path.join(out_dir, "generated", f"{group}.g.h"), header(group, tables))
        write_if_changed(os.path.join(out_dir, "generated", f"{group}.g.cpp"), source(group, tables))
    h, c = registry(order, all_tables)
    write_if_changed(os.path.join(out_dir, "database.g.h"), h)
    write_if_changed(os.path.join(out_dir, "database.g.cpp"), c)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
