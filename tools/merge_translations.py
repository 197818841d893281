#!/usr/bin/env python3
"""Merges the translation fragments of one locale (assets/translations/<locale>/*.json,
one per area, so that areas never edit the same file) into the one file per locale that
the program ships. A key defined twice with different texts is an error."""
import json
import sys
from pathlib import Path


def merge(into, other, path, origin):
    for key, value in other.items():
        where = f"{path}.{key}" if path else key
        if isinstance(value, dict):
            node = into.setdefault(key, {})
            if not isinstance(node, dict):
                raise SystemExit(f"{origin}: '{where}' is both a text and a group")
            merge(node, value, where, origin)
        elif not isinstance(value, str):
            raise SystemExit(f"{origin}: '{where}' must be a text")
        elif key in into and into[key] != value:
            raise SystemExit(f"{origin}: '{where}' is already defined with another text")
        else:
            into[key] = value


def main():
    if len(sys.argv) < 3:
        raise SystemExit("usage: merge_translations.py OUT.json FRAGMENT.json...")
    out = {}
    for fragment in sorted(sys.argv[2:]):
        with open(fragment, encoding="utf-8") as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError as e:
                raise SystemExit(f"{fragment}: {e}")
        if not isinstance(data, dict):
            raise SystemExit(f"{fragment}: must hold a JSON object")
        merge(out, data, "", fragment)
    text = json.dumps(out, ensure_ascii=False, indent=1, sort_keys=True) + "\n"
    target = Path(sys.argv[1])
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
