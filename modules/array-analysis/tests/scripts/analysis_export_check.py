# The analysis table's exports as outside readers see them: argv[1] is the
# text export (read by csv, tab separated), argv[2] (optional) the Excel
# export (read by xlrd). For each it prints the source ("text", "excel")
# and the cells of the column "Name" below the header row, in file order,
# each followed by a space; a file without a header row holding "Name"
# prints "<source> no header".
import csv
import sys


def names(rows, source):
    rows = [r for r in rows if any(r)]
    head = next((k for k, r in enumerate(rows) if "Name" in r), None)
    if head is None:
        return "%s no header" % source
    column = rows[head].index("Name")
    return source + " " + "".join(r[column] + " " for r in rows[head + 1:])


print(names(csv.reader(open(sys.argv[1], encoding="cp1252"), delimiter="\t"), "text"))
if len(sys.argv) > 2:
    import xlrd

    sheet = xlrd.open_workbook(sys.argv[2], encoding_override="cp1252").sheet_by_index(0)
    print(names([[str(c.value) for c in sheet.row(k)] for k in range(sheet.nrows)], "excel"))
