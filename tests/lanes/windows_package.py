"""The ZIP for Windows users, as the Windows lane checks it: its layout, its
two guides (Notepad's plain text: CR LF, no byte order mark; the English one
in ASCII, the Polish one in code page 1250), and the guides' own commands,
run under Wine in the folders they name (one with a space and a Polish
letter) after unpacking the ZIP there.

    python3 tests/lanes/windows_package.py ZIP LAUNCH_EXE   (WINEPREFIX set)
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

zip_path, launch = sys.argv[1], sys.argv[2]
drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
problems = []

archive = zipfile.ZipFile(zip_path)
names = sorted(archive.namelist())
expected = ["PRZECZYTAJ.txt", "README.txt", "kadrun.exe", "rubrik.exe"]
if names != expected:
    sys.exit("%s holds %s, not %s: the guides tell the user to unpack it "
             "straight into the programs' folder" % (zip_path, names, expected))

# Notepad's plain text: CR LF line ends only; the English guide in ASCII,
# the Polish one in code page 1250 (so not UTF-8) with its Polish letters.
guides = {}
for name, codec in (("README.txt", "ascii"), ("PRZECZYTAJ.txt", "cp1250")):
    data = archive.read(name)
    if data.count(b"\n") != data.count(b"\r\n") or data.count(b"\r") != data.count(b"\r\n"):
        problems.append(name + ": a line does not end in CR LF")
    if data.startswith((b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff")):
        problems.append(name + ": starts with a byte order mark")
    try:
        guides[name] = data.decode(codec)
    except UnicodeDecodeError as e:
        problems.append("%s is not %s: %s" % (name, codec, e))
polish = guides.get("PRZECZYTAJ.txt", "")
if not set("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ") & set(polish):
    problems.append("PRZECZYTAJ.txt holds no Polish letter")
try:
    archive.read("PRZECZYTAJ.txt").decode("utf-8")
    problems.append("PRZECZYTAJ.txt is UTF-8, which Notepad of a Polish "
                    "Windows may not take for it; it must be code page 1250")
except UnicodeDecodeError:
    pass

# The commands each guide shows: a line that starts with the program's
# path (quoted when it holds a space) and gives it one argument.
command = re.compile(r'^\s*("?)([A-Za-z]:\\[^"]*\\(kadrun|rubrik)\.exe)\1\s+("?)([^"]+)\4\s*$')
commands = []
for name, text in guides.items():
    for line in text.splitlines():
        m = command.match(line)
        if m:
            commands.append((name, line.strip(), m.group(2), m.group(3), m.group(5)))
for name in guides:
    for program in ("kadrun", "rubrik"):
        if not any(c[0] == name and c[3] == program for c in commands):
            problems.append("%s shows no command for %s.exe" % (name, program))
if not any(re.search(r" ", c[2]) and re.search(r"[^\x00-\x7f]", c[2]) for c in commands):
    problems.append("no guide names a program folder with a space and a "
                    "Polish letter; the lane checks such a folder")


def unix_path(windows_path):
    """A C: path as the Linux path in Wine's drive_c."""
    assert windows_path[:3].lower() == "c:\\", windows_path
    return os.path.join(drive_c, *windows_path[3:].split("\\"))


for guide, line, program, kind, argument in commands:
    folder = unix_path(program.rsplit("\\", 1)[0])
    os.makedirs(folder, exist_ok=True)
    archive.extractall(folder)  # what the guide says: unpack into that folder
    target = unix_path(argument)
    data_folder = os.path.dirname(target)
    shutil.rmtree(data_folder, ignore_errors=True)
    os.makedirs(data_folder)
    if kind == "kadrun":
        for picture in ("jezioro.jpg", "las.jpg"):
            open(os.path.join(data_folder, picture), "wb").close()
        answers, made = b"index.html\r\n3\r\n", ["ani0000.htm", "ani0001.htm"]
    else:
        with open(target, "wb") as f:
            f.write(b"imie;miasto\r\nAla;Krak\xf3w\r\n")
        answers, made = b"", [os.path.basename(target).rsplit(".", 1)[0] + ".htm"]
    # The command line exactly as typed at the console; the launcher hands
    # it to CreateProcessW as it stands (the launcher takes UTF-8).
    raw = line.encode("utf-8")
    exe = program.encode("utf-8")
    result = subprocess.run(["wine", launch, exe.hex(), raw.hex()], input=answers,
                            capture_output=True, timeout=120)
    missing = [p for p in made if not os.path.isfile(os.path.join(data_folder, p))]
    if result.returncode != 0 or missing:
        problems.append("%s: `%s` ended with status %d and left no %s\n%s%s" % (
            guide, line, result.returncode, ", ".join(missing) or "problem",
            result.stdout.decode("cp1250", "replace")[-600:],
            result.stderr.decode("cp1250", "replace")[-600:]))
    else:
        print("ran from %s: %s" % (guide, line))

if problems:
    sys.exit("package %s:\n- %s" % (zip_path, "\n- ".join(problems)))
print("package:", zip_path)
