# The cells of a CSV file as Python's csv module reads them (RFC 4180, strict), written as a JSON
# list of rows: csv_cells.py IN.csv OUT.json
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, strict=True))
with open(sys.argv[2], "w", encoding="utf-8") as out:
    json.dump(rows, out, ensure_ascii=False)
