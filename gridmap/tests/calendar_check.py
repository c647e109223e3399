#!/usr/bin/env python3
"""Counts a BBS log on its own, line by line, and compares the counts with gridmap's
calendar of it: the JSON cell for cell, and every dated cell of the page.

Usage: calendar_check.py LOG JSON PAGE
Prints each difference and exits 1 when there is one."""
import datetime
import json
import sys
import xml.etree.ElementTree as ET

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
KINDS = ["connects", "traffic", "bulletins", "private"]
TITLES = ["Connects", "Traffic forwarded (NTS)", "Bulletins forwarded", "Private mail forwarded"]


def log_lines(data):
    """The whole lines of the log: the text ends at a Ctrl-Z, a last line without its
    line end is not yet a line (unless the Ctrl-Z ends it), each is cut to 255."""
    ended = b"\x1a" in data
    data = data.split(b"\x1a")[0]
    pieces = data.split(b"\n")
    if not ended or pieces[-1] == b"":
        pieces = pieces[:-1]
    for piece in pieces:
        if piece.endswith(b"\r"):
            piece = piece[:-1]
        yield piece[:255].decode("latin-1")


def is_event(line, keyword):
    return line.find(keyword) == 25


def ninth_word(line):
    at = 0
    for _ in range(8):
        while at < len(line) and line[at] != " ":
            at += 1
        while at < len(line) and line[at] == " ":
            at += 1
    return line[at:].split(" ")[0] if at < len(line) else ""


def kind_of(line):
    if is_event(line, "BBS"):
        return 0
    if not is_event(line, "MSGFWD") or "(REJ)" in line:
        return None
    word = ninth_word(line)
    if len(word) > 1 and word[1] == "$":
        return 2
    if word[:1] == "T":
        return 1
    if word[:1] == "P":
        return 3
    return None


def date_and_hour(line):
    if len(line) < 24 or line[19] != " " or not line[20:24].isdigit():
        return None
    if line[4:7] not in MONTHS or not line[9].isdigit() or not (line[8].isdigit() or line[8] == " "):
        return None
    if not line[12].isdigit() or not (line[11].isdigit() or line[11] == " "):
        return None
    hour = int(line[11:13])
    if not 1980 <= int(line[20:24]) <= 2107:  # the years of a DOS clock
        return None
    try:
        date = datetime.date(int(line[20:24]), MONTHS.index(line[4:7]) + 1, int(line[8:10]))
    except ValueError:
        return None
    return (date, hour) if hour < 24 else None


def main():
    log_path, json_path, page_path = sys.argv[1:4]
    days = [{} for _ in KINDS]
    undated = [0] * len(KINDS)
    weekday_hours = [[[0] * 24 for _ in range(7)] for _ in KINDS]
    first = last = None
    for line in log_lines(open(log_path, "rb").read()):
        kind = kind_of(line)
        if kind is None:
            continue
        stamp = date_and_hour(line)
        if stamp is None:
            undated[kind] += 1
            continue
        date, hour = stamp
        days[kind][date] = days[kind].get(date, 0) + 1
        weekday_hours[kind][(date.weekday() + 1) % 7][hour] += 1
        first = date if first is None or date < first else first
        last = date if last is None or date > last else last
    # The days drawn: those from the first date to the last in a half year with a line.
    halves = {(d.year, (d.month - 1) // 6) for kind_days in days for d in kind_days}
    span = [first + datetime.timedelta(n) for n in range((last - first).days + 1)]
    span = [d for d in span if (d.year, (d.month - 1) // 6) in halves]

    problems = []

    def expect(what, got, wanted):
        if got != wanted:
            problems.append(f"{what}: {str(got)[:200]}, not {str(wanted)[:200]}")

    calendar = json.load(open(json_path, encoding="utf-8"))["log"]
    expect("first date", calendar["first_date"], first.isoformat())
    expect("last date", calendar["last_date"], last.isoformat())
    for kind, name in enumerate(KINDS):
        got = calendar["kinds"][kind]
        expect(f"{name} kind", got["kind"], name)
        expect(f"{name} days", got["days"], {d.isoformat(): days[kind].get(d, 0) for d in span})
        expect(f"{name} undated", got["undated"], undated[kind])
        expect(f"{name} total", got["total"], sum(days[kind].values()))
        expect(f"{name} weekday hours", got["weekday_hours"], weekday_hours[kind])
        expect(f"{name} counts something", sum(days[kind].values()) > 0, True)

    svg = "{http://www.w3.org/2000/svg}"
    xhtml = "{http://www.w3.org/1999/xhtml}"
    page = ET.parse(page_path).getroot()
    sections = [s for s in page.iter(xhtml + "section") if s.get("class") == "calendar"]
    expect("calendar sections", len(sections), len(KINDS))
    for kind, section in enumerate(sections):
        expect("section title", section.find(xhtml + "h2").text, TITLES[kind] + " by date")
        cells = {}
        for rect in section.iter(svg + "rect"):
            if rect.get("data-date") is not None:
                expect(f"{rect.get('data-date')} drawn once", rect.get("data-date") in cells, False)
                cells[rect.get("data-date")] = int(rect.get("data-count"))
        expect(f"{TITLES[kind]} page cells", cells, {d.isoformat(): days[kind].get(d, 0) for d in span})
        text = "".join(section.itertext())
        if undated[kind]:
            expect(f"{TITLES[kind]} undated shown", f"{undated[kind]} without a usable date" in text, True)

    for problem in problems[:20]:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
