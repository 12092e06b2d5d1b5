# Writes an operator statement as openpyxl (and pandas through it) writes one: texts inline in the
# sheet, relationship targets as absolute paths ("/xl/worksheets/sheet1.xml"), dates as serial
# numbers with a date format, and a formula with no stored result. With "shared" the texts are then
# moved into a shared strings part, as a spreadsheet application saves the same workbook.
#
#     python3 openpyxl_statement.py OUT.xlsx inline|shared
import datetime
import re
import sys
import zipfile

import openpyxl

path, mode = sys.argv[1], sys.argv[2]

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Extrato"
sheet.append(["Proposta", "Segurado", "Valor", "Vencimento", "Pago", "Total"])
sheet.append(["0012345", "Olá, São Paulo", 1234.56, datetime.date(2024, 3, 15), True, "=C2*2"])
sheet.append(["0012346", " dois  espaços ", 0.1, datetime.datetime(2024, 2, 29, 23, 59, 59), False, 7])
sheet.append(["0012347", "A & B <C>", -0.005, datetime.date(2099, 12, 31), None, 2.675])
sheet.append(["0012348", "linha 1\nlinha 2", 123456789012345, datetime.date(1900, 3, 1), None, 1e-07])
sheet.append(["0012349", "último", 0.25, None, None, 1 / 3])
sheet.append([None, None, 1e20])
sheet["C3"].number_format = "#,##0.00"
sheet["D3"].number_format = "dd/mm/yyyy hh:mm:ss"
book.create_sheet("Outra")["A1"] = "ERRADA"
book.save(path)

if mode == "shared":
    with zipfile.ZipFile(path) as source:
        parts = {name: source.read(name) for name in source.namelist()}
    strings = []

    def shared(match):
        strings.append(match.group(3))
        return '<c r="%s"%s t="s"><v>%d</v></c>' % (match.group(1), match.group(2), len(strings) - 1)

    for name in ("xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"):
        parts[name] = re.sub(
            r'<c r="([A-Z]+[0-9]+)"((?: s="[0-9]+")?) t="inlineStr"><is><t(?: [^>]*)?>(.*?)</t></is></c>',
            shared, parts[name].decode("utf-8"), flags=re.S).encode("utf-8")
    parts["xl/sharedStrings.xml"] = (
        '<?xml version="1.0" encoding="UTF-8"?>\n<sst xmlns="http://schemas.openxmlformats.org/'
        'spreadsheetml/2006/main" count="%d" uniqueCount="%d">' % (len(strings), len(strings)) +
        "".join('<si><t xml:space="preserve">%s</t></si>' % s for s in strings) + "</sst>").encode("utf-8")
    parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
        b"</Relationships>",
        b'<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        b'sharedStrings" Target="/xl/sharedStrings.xml" Id="rIdStrings"/></Relationships>')
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        b"</Types>",
        b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-'
        b'officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for name, data in parts.items():
            target.writestr(name, data)
