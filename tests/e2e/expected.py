"""What the programs should write, built from their rules in one place: the
console dialogues of kadrun and rubrik, the failure report, the slide page
and the table page. Every suite compares against these bytes, so a text
changes here once.

The values that differ between the builds (how a folder is shown, the
module name, the month names) are parameters; `windows` defaults to the
build under test (E2E_TARGET)."""

import os
import re

CRLF = b"\r\n"
WINDOWS_TARGET = os.environ.get("E2E_TARGET", "posix") == "windows"


def lines(*texts):
    """The bytes of console or page lines, each ended by CR LF. A str is
    taken as latin-1 (the texts are ASCII; a byte string passes as it is)."""
    out = b""
    for text in texts:
        out += (text.encode("latin-1") if isinstance(text, str) else text) + CRLF
    return out


def quoted(value):
    """A value as both dialogues show it: in quotes, then a period."""
    return b'"' + value + b'".'


# ---- What differs between the builds -------------------------------------------

def module_name(program, windows=WINDOWS_TARGET):
    """The program's file name as its failure report names it."""
    return program + b".exe" if windows else program


def separator(windows=WINDOWS_TARGET):
    return b"\\" if windows else b"/"


def shown_folder(path, windows=WINDOWS_TARGET):
    """An absolute folder of this machine (a str) as the program shows it,
    ending in its separator. The Windows build runs under Wine, which shows
    /a/b as Z:\\a\\b, and folds the whole path to lower case (code page
    1250)."""
    if not windows:
        return os.fsencode(path) + b"/"
    return ("z:" + path.replace("/", "\\").lower() + "\\").encode("cp1250")


def shown_cwd(cwd, windows=WINDOWS_TARGET):
    """The current directory `cwd` as the program shows it (links resolved,
    as the system reports it)."""
    return shown_folder(os.path.realpath(cwd), windows)


def relative_argument(*parts, windows=WINDOWS_TARGET):
    """A relative path argument of `parts`, joined by the build's separator."""
    return separator(windows).decode().join(parts)


# ---- Shared by both dialogues ---------------------------------------------------

CREDIT = "Kalejdor i Siatkon - programy do stron WWW, 2012-2014"
ENTER_PROMPT = b"Nacisnij klawisz ENTER..."


def banner(product, version, date):
    return lines("--== %s %s (%s) ==--" % (product, version, date), CREDIT, "", "")


def pause():
    """The wait for Enter that ends every error branch."""
    return lines("", "") + ENTER_PROMPT


# ---- kadrun's dialogue ----------------------------------------------------------

GALLERY_PROMPT = b"Podaj nazwe pliku (np. index.html), z ktorego wywolano galerie: "
DELAY_PROMPT = b"Czas (w sekundach), po ktorym nastapi przejscie do kolejnej strony: "


def kadrun_banner():
    return banner("Kalejdor", "1.5", "2014-01-16")


def kadrun_notes():
    return lines(
        'UWAGA: 1. Przed skorzystaniem z programu "Kalejdor", nalezy',
        "          (jezeli zachodzi taka potrzeba) najpierw wykonac zmiane",
        "          rozmiaru zdjecia w innym programie (np. IrfanView",
        "          lub FastStone Photo Resizer).",
        "",
        '       2. Program "Kalejdor" mozna w kazdej chwili wylaczyc,',
        "          klikajac lewym przyciskiem myszy na znaku X tego okna",
        "          lub naciskajac kombinacje klawiszy ALT(lewy)+SPACJA",
        "          i wybierajac z menu polecenie ZAMKNIJ.",
        "",
        "",
    )


def kadrun_folders(folder):
    """The two folder lines, for the folder as shown."""
    return lines(
        "",
        "Zdjecia beda pobierane z katalogu:",
        quoted(folder),
        "",
        "Dane beda zapisywane w katalogu:",
        quoted(folder),
    )


def kadrun_opening(folder):
    """Banner, notes and the folder lines: every run starts so."""
    return kadrun_banner() + kadrun_notes() + kadrun_folders(folder)


def kadrun_no_extension():
    """What follows the folder lines when the argument has no extension."""
    return lines(
        "",
        "",
        "BLAD -?Brak jakiegokolwiek rozszerzenia informujacego",
        "       o rodzaju plikow graficznych w danym katalogu! ",
    ) + pause()


def kadrun_extension(ext):
    """What follows the folder lines otherwise, up to the first prompt."""
    return lines("", b'Pliki posiadaja rozszerzenie "*' + ext + b'".', "") + GALLERY_PROMPT


def kadrun_error_end(folder):
    return kadrun_opening(folder) + kadrun_no_extension()


def kadrun_silent_end(folder, ext):
    """A whole run whose gallery answer is blank: it ends at the prompt."""
    return kadrun_opening(folder) + kadrun_extension(ext)


def kadrun_delay_prompt():
    """What follows the gallery answer."""
    return CRLF + DELAY_PROMPT


def kadrun_summary(folder, count):
    """What follows the delay answer, up to the first progress line."""
    return lines(
        "",
        "Pokaz bedzie zawieral %d plik(i/ow)." % count,
        "",
        "Pliki beda zapisywane do katalogu:",
        quoted(folder),
        "",
        "",
        "Wykonuje zadanie...",
    )


def kadrun_progress(folder, name, done=True):
    """The lines around one page: before it is written, and after (done)."""
    out = lines(b"--> " + folder + name)
    return out + lines(b"    " + folder + name) if done else out


def kadrun_show_start(folder, ext, count):
    """A run up to its first progress line."""
    return (kadrun_silent_end(folder, ext) + kadrun_delay_prompt() +
            kadrun_summary(folder, count))


def kadrun_show(folder, ext, names):
    """A whole run that writes a page for each of `names`."""
    return kadrun_show_start(folder, ext, len(names)) + b"".join(
        kadrun_progress(folder, name) for name in names)


# ---- rubrik's dialogue ----------------------------------------------------------

GENERATING = b"Generuje tabele HTML, prosze czekac."


def rubrik_opening():
    """Banner and information line, in both branches."""
    return banner("Siatkon", "2.4", "2012-01-30") + lines(
        "Informacja: Program pobiera dane z pliku tekstowego.", "", "")


def rubrik_usage_end():
    """What follows the opening when no input file is named."""
    return lines(
        "BLAD -?Brak podanego pliku, jako parametru!",
        "",
        "Program nalezy wywolac z parametrem.",
        "Na przyklad:",
        "    rubrik.exe dane.txt",
    ) + pause()


def rubrik_usage():
    return rubrik_opening() + rubrik_usage_end()


def rubrik_report(start, input_path, separator, columns, page_path):
    """The main branch up to the line that names the page."""
    return rubrik_opening() + lines(
        "Program uruchomiono z katalogu:",
        quoted(start),
        "",
        'Program mozna przerwac w dowolnym momencie, przez klikniecie na przycisku "X".',
        "",
        b"Odczytuje dane z pliku tekstowego " + quoted(input_path),
        "",
        b"Wykryty separator tekstu to znak " + quoted(separator),
        "",
        "Ilosc kolumn w tabeli: %d." % columns,
        "",
        b"Tabela HTML zostanie zapisana w pliku " + quoted(page_path),
    )


def rubrik_progress(rows):
    """The progress text and one dot per row, no line break."""
    return GENERATING + b"." * rows


def rubrik_success(start, input_path, separator, columns, page_path, rows):
    """A finished run."""
    return (rubrik_report(start, input_path, separator, columns, page_path) +
            rubrik_progress(rows))


def rubrik_page_failure_end(page_path, rows):
    """From the progress text on, when page lines could not be written."""
    return rubrik_progress(rows) + CRLF + lines(
        b"BLAD -?Nie udalo sie zapisac tabeli HTML w pliku " + quoted(page_path),
        "       Strona nie powstala albo jest niepelna.",
    ) + pause()


def rubrik_page_failure(start, input_path, separator, columns, page_path, rows):
    """The end when page lines could not be written."""
    return (rubrik_report(start, input_path, separator, columns, page_path) +
            rubrik_page_failure_end(page_path, rows))


def rubrik_refusal_end(input_path):
    """What follows the line naming the page when it would be the input."""
    return lines(
        "",
        b"BLAD -?Tabela HTML zajelaby miejsce pliku z danymi " + quoted(input_path),
        '       Plik z danymi musi miec inne rozszerzenie niz ".htm", np. ".txt".',
    ) + pause()


def rubrik_refusal(start, input_path, separator, columns, page_path):
    """The end when the page would be the input file itself."""
    return (rubrik_report(start, input_path, separator, columns, page_path) +
            rubrik_refusal_end(input_path))


# ---- The failure report (standard error) ----------------------------------------

def failure_report_pattern(module, kind, message_pattern):
    """The whole report as a pattern; the place is any eight uppercase hex
    digits, `message_pattern` a pattern for the message with its period."""
    return re.compile(
        rb"\AException " + re.escape(kind) + rb" in module " + re.escape(module) +
        rb" at [0-9A-F]{8}\.\r\n" + message_pattern + rb"\r\n\r\n\Z")


def failure_report(module, kind, message):
    """The report for an exact message; the period is added where missing."""
    if not message.endswith(b"."):
        message += b"."
    return failure_report_pattern(module, kind, re.escape(message))


def create_failure(path):
    """The start of the create failure's message; the system's text follows."""
    return b'Cannot create file "' + path + b'". '


def io_error(code):
    return b"I/O error %d" % code


DISK_FULL = b"Disk full"


# ---- The slide page --------------------------------------------------------------

def slide_page_name(position):
    return "ani%04d.htm" % position


# Bytes an IMG SRC value may carry as they are; every other byte is
# percent-encoded, so that the browser loads exactly the named file.
_UNRESERVED = frozenset(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                        b"0123456789-._~!$'()*+,;=@")
_TITLE_ESCAPES = {ord("&"): b"&amp;", ord('"'): b"&quot;", ord("<"): b"&lt;",
                  ord(">"): b"&gt;", 9: b"&#9;", 10: b"&#10;", 13: b"&#13;"}


def image_source(name):
    """The picture name `name` (bytes) as the IMG tag's SRC value."""
    return b"".join(bytes([c]) if c in _UNRESERVED else b"%%%02X" % c for c in name)


def image_title(name):
    """The picture name `name` (bytes) as it stands in the IMG tag's TITLE."""
    return b"".join(_TITLE_ESCAPES.get(c, bytes([c])) for c in name)


def slide_page(delay, next_page, src, title, gallery, number, count, date):
    """A slide page's bytes. `src` and `title` are the picture's name as the
    IMG tag's two values carry it (each encoded its own way), `date` a
    datetime.date; the other values are bytes as they stand on the page."""
    sp = lambda n: b" " * n  # noqa: E731
    credit = CREDIT.encode()
    return lines(
        b"<HTML><HEAD><TITLE>Lumetta 1.5 " + credit + b"</TITLE>",
        b"<!-- Lumetta 1.5 -->",
        b"<!-- " + credit + b" -->",
        b"<!-- Data wykonania strony: " + date.strftime("%Y-%m-%d").encode() + b" -->",
        b'<META HTTP-EQUIV="Content-Language" CONTENT="pl">',
        b'<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">',
        b'<META HTTP-EQUIV="refresh" CONTENT="' + delay + b"; URL=" + next_page + b'">',
        b'</HEAD><BODY BGCOLOR="black">',
        b'<CENTER><TABLE BORDER="0">',
        sp(15) + b'<TR><TD WIDTH="10">&nbsp;</TD>',
        sp(19) + b'<TD WIDTH="160" ALIGN="left">&nbsp;<FONT FACE="Verdana" '
        b'SIZE="3" COLOR="#C0C0C0">' + number + b"&nbsp;/&nbsp;" + count +
        b"</FONT>&nbsp;</TD>",
        sp(19) + b'<TD WIDTH="160" ALIGN="right">&nbsp;<A STYLE="text-decoration:'
        b' none" HREF="' + gallery + b'">',
        sp(59) + b'<FONT FACE="Verdana" SIZE="3" COLOR="red"><B>X</B>&nbsp;'
        b'<FONT COLOR="#C0C0C0">Zamknij</FONT></FONT></A>&nbsp;</TD>',
        sp(19) + b'<TD WIDTH="10">&nbsp;</TD></TR>',
        sp(15) + b'<TR><TD WIDTH="10">&nbsp;</TD>',
        sp(19) + b'<TD COLSPAN="2" WIDTH="320" ALIGN="center"><IMG SRC="' + src +
        b'" TITLE="Nazwa pliku:&nbsp;' + title + b'"></TD>',
        sp(19) + b'<TD WIDTH="10">&nbsp;</TD></TR>',
        sp(15) + b'<TR><TD WIDTH="10">&nbsp;</TD>',
        sp(19) + b'<TD COLSPAN="2">&nbsp;</TD>',
        sp(19) + b'<TD WIDTH="10">&nbsp;</TD></TR>',
        sp(8) + b"</TABLE></CENTER>",
        b"</BODY></HTML>",
    )


# ---- The table page --------------------------------------------------------------

ENGLISH_MONTHS = ["January", "February", "March", "April", "May", "June", "July",
                  "August", "September", "October", "November", "December"]
# The month names of a Polish locale as a day's date writes them: the
# genitive ("25 grudnia 2026").
POLISH_MONTHS = ["stycznia", "lutego", "marca", "kwietnia", "maja", "czerwca",
                 "lipca", "sierpnia", "wrze\u015bnia", "pa\u017adziernika",
                 "listopada", "grudnia"]

# The page's charset, as line 7 names it, and the codec of its month name.
WINDOWS_1250 = b"windows-1250"
UTF_8 = b"utf-8"
_CODECS = {WINDOWS_1250: "cp1250", UTF_8: "utf-8"}

_DATE_LINE = (b"<!-- Data wykonania strony: ", b"r. -->")


def _date_text(date, month):
    return b"%d " % date.day + month + b" %d" % date.year


def table_date(date, months=ENGLISH_MONTHS, charset=WINDOWS_1250):
    """The page's date text, "d mmmm yyyy", in the page's charset."""
    return _date_text(date, months[date.month - 1].encode(_CODECS[charset]))


def table_date_pattern(dates, months=ENGLISH_MONTHS, charset=WINDOWS_1250):
    """A pattern for the date text of any of `dates`; with `months` None the
    month may be any name (the one the system's locale gives)."""
    return b"(?:" + b"|".join(
        _date_text(d, rb"[^\r\n]+" if months is None else re.escape(
            months[d.month - 1].encode(_CODECS[charset])))
        for d in dates) + b")"


def table_date_line_pattern(date_pattern):
    """A pattern for the whole date line (line 4); group 1 is the date text."""
    return (rb"\A" + re.escape(_DATE_LINE[0]) + b"(" + date_pattern + b")" +
            re.escape(_DATE_LINE[1]) + rb"\Z")


def table_head(date_text, charset=WINDOWS_1250):
    """Lines 1 to 15, with `date_text` in line 4 and `charset` in line 7."""
    sp = lambda n: b" " * n  # noqa: E731
    return lines(
        b"<HTML>",
        b"<!-- Kratel 2.4 -->",
        b"<!-- " + CREDIT.encode() + b" -->",
        _DATE_LINE[0] + date_text + _DATE_LINE[1],
        b"<HEAD>",
        sp(2) + b'<META HTTP-EQUIV="Content-Language" CONTENT="pl">',
        sp(2) + b'<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=' +
        charset + b'">',
        sp(2) + b"<TITLE>Tabela danych</TITLE>",
        b"</HEAD>",
        b'<BODY BGCOLOR="white">',
        b"",
        sp(2) + b"<!-- Tabela danych -->",
        sp(2) + b"<BR><BR>",
        sp(2) + b'<CENTER><FONT FACE="Verdana" COLOR ="black" SIZE="3">',
        sp(4) + b'<TABLE BORDER="1" STYLE="border-collapse: collapse" '
        b'BORDERCOLOR="black" BGCOLOR="white">',
    )


def table_row(cells, header):
    """One row's lines; the header row's cells are set apart."""
    out = lines(b'        <TR HEIGHT="20">')
    for cell in cells:
        if header:
            out += lines(b'          <TD ALIGN="center" BGCOLOR="#CCCCCC"><B>&nbsp;' +
                         cell + b"&nbsp;</B></TD>")
        else:
            out += lines(b"          <TD>&nbsp;" + cell + b"&nbsp;</TD>")
    return out + lines(b"        </TR>")


def table_tail():
    return lines(
        b"    </TABLE></FONT></CENTER>",
        b"  <!-- Tabela danych -->",
        b"",
        b"</BODY>",
        b"</HTML>",
    )


def table_page(rows, date_text, tail=True, charset=WINDOWS_1250):
    """A page for `rows` (lists of cell texts, the first row the header);
    without its tail where the run stopped before it."""
    body = b"".join(table_row(cells, number == 0) for number, cells in enumerate(rows))
    return table_head(date_text, charset) + body + (table_tail() if tail else b"")
