#!/bin/sh
# Writes formulas.ods, formulas.xlsx and formulas.xls: a small statement whose totals, texts, dates,
# truth values and errors are formulas, calculated and saved by LibreOffice as it saves them for
# the operators. The tests read the committed files; run this only to make them again (it needs
# python3-openpyxl and LibreOffice's soffice).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/source.xlsx" <<'PY'
import sys, datetime, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Extrato"
sheet.append(["Proposta", "Valor", "Taxa", "Comissão", "Texto", "Vencimento", "Acima", "Divisão", "Cópia"])
sheet.append(["0012345", 1234.56, 2.5, "=B2*C2/100", '="ab"&"cd"', datetime.date(2024, 3, 15), "=B2>1000", "=1/0", "=D2"])
sheet.append(["Silva", 0.1, 10, "=B3*C3/100", '=""', "=F2+1", "=B3>1000", "=B3/2", "=A3"])
sheet["F3"].number_format = "dd/mm/yyyy"
sheet.append(["Total", "=SUM(B2:B3)"])
book.save(sys.argv[1])
PY
cd "$work"
# each straight from the source, which has no results yet, so LibreOffice calculates them all
for format in ods 'xlsx:Calc MS Excel 2007 XML' 'xls:MS Excel 97'; do
  soffice --headless --calc --convert-to "$format" --outdir out source.xlsx >/dev/null 2>&1
done
for extension in ods xlsx xls; do cp "out/source.$extension" "$here/formulas.$extension"; done
