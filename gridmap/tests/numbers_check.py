#!/usr/bin/env python3
"""Reads gridmap's CSV and JSON back with Python's own parsers and compares every cell
with the histories they were made from.

Usage: numbers_check.py CSV JSON KQTRHIST MCONHIST
Prints each difference and exits 1 when there is one."""
import csv
import json
import sys


def dos_lines(path):
    return open(path, "rb").read().decode("latin-1").split("\r\n")


def numbers(text):
    return [int(word) for word in text.split()]


def rows_of(flat):
    return [flat[day * 24:(day + 1) * 24] for day in range(32)]


def main():
    csv_path, json_path, kqtr_path, mconhist_path = sys.argv[1:5]
    problems = []

    def expect(what, got, wanted):
        if got != wanted:
            problems.append(f"{what}: {got!r}, not {wanted!r}")

    with open(csv_path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))
    expect("CSV header", rows[0], ["source", "grid", "day", "hour", "count"])
    from_csv = {}
    for source, grid, day, hour, count in rows[1:]:
        key = (source, grid, int(day), int(hour))
        expect(f"CSV row {key} once", key in from_csv, False)
        from_csv[key] = int(count)
    with open(json_path, encoding="utf-8") as f:
        doc = json.load(f)

    kqtr = dos_lines(kqtr_path)
    mconhist = dos_lines(mconhist_path)
    stored = {
        "forwarding": [rows_of(numbers(kqtr[1 + g])) for g in range(3)],
        "connects": [rows_of(numbers(mconhist[2]))],
    }
    stamps = {"forwarding": kqtr[0], "connects": mconhist[0]}
    compared = 0
    for source in doc["sources"]:
        kind = source["kind"]
        if kind not in stored:
            continue
        expect(f"{kind} stamp", source["stamp"], stamps[kind])
        expect(f"{kind} grids", len(source["grids"]), len(stored[kind]))
        for grid, history in zip(source["grids"], stored[kind]):
            expect(f"{grid['title']} JSON cells", grid["cells"], history)
            for day in range(32):
                for hour in range(24):
                    key = (source["file"], grid["title"], day, hour)
                    expect(f"CSV {key}", from_csv.get(key), history[day][hour])
                    compared += 1
            expect(f"{grid['title']} row totals", grid["row_totals"], [sum(r) for r in history])
            expect(f"{grid['title']} column totals", grid["column_totals"],
                   [sum(r[h] for r in history) for h in range(24)])
            expect(f"{grid['title']} grand total", grid["grand_total"], sum(map(sum, history)))
        if kind == "connects":
            records = int(mconhist[1])
            stations = source["stations"]
            expect("stations", len(stations), records - 1)
            weekdays = [0] * 7
            for i in range(records):
                line = mconhist[3 + i]
                counts = (numbers(line[6:]) + [0] * 62)[:62]
                weekdays = [a + b for a, b in zip(weekdays, counts[55:62])]
                if i < len(stations):
                    station = stations[i]
                    expect("call sign", station["call_sign"], line[:6])
                    expect(f"{line[:6]} days", station["days"], counts[0:31])
                    expect(f"{line[:6]} hours", station["hours"], counts[31:55])
                    expect(f"{line[:6]} weekdays", station["weekdays"], counts[55:62])
            expect("weekday totals", list(source["weekday_totals"].values()), weekdays)
    expect("cells compared", compared, 4 * 32 * 24)
    for problem in problems[:20]:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
