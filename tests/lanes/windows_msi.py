"""The MSI for Windows users, as the package lane checks it under Wine: its
tables (the ZIP's six files, the package's version, the fixed UpgradeCode,
the PATH row), then what a user does: install it, run both programs by name
from another folder, remove it from Apps (msiexec /x) and find nothing
left: no file, no folder, no uninstall key, PATH as before; then install an
older version and this one over it (the older one goes), and remove it.
Wine's removal of a PATH entry leaves the `;` that joined it: PATH counts
as before when it is the old value with one `;` more for each removal.

    python3 tests/lanes/windows_msi.py MSI VERSION   (WINEPREFIX set)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

msi, version = sys.argv[1], sys.argv[2]
drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
folder = os.path.join(drive_c, "Program Files", "Kalejdor i Siatkon")
files = ["CHANGELOG.txt", "LICENSE.txt", "PRZECZYTAJ.txt", "README.txt", "kadrun.exe", "rubrik.exe"]
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
ENVIRONMENT = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
UPGRADE_CODE = "{00B418B0-126F-4D33-8D60-2CC65039F4D8}"
problems = []


def fail(message):
    sys.exit("package lane, MSI: " + message)


def table(path, name):
    """The rows of an MSI table, each a list of its fields."""
    out = subprocess.run(["msiinfo", "export", path, name], capture_output=True,
                         text=True, check=True).stdout
    return [line.split("\t") for line in out.splitlines()[3:]]


def wine(*args, stdin=b"", cwd=None):
    return subprocess.run(["wine"] + list(args), input=stdin, capture_output=True,
                          timeout=300, cwd=cwd)


def reg_value(key, name):
    out = wine("reg", "query", key, "/v", name).stdout.decode("utf-8", "replace")
    m = re.search(r"^\s+%s\s+REG_\w+\s+(.*?)\r?$" % re.escape(name), out, re.M | re.I)
    return m.group(1) if m else None


def products():
    """The installed products: {uninstall key name: DisplayVersion}."""
    out = wine("reg", "query", UNINSTALL).stdout.decode("utf-8", "replace")
    keys = re.findall(r"^HKEY_LOCAL_MACHINE\\.*\\Uninstall\\(.+?)\r?$", out, re.M)
    found = {}
    for key in keys:
        if reg_value(UNINSTALL + "\\" + key, "DisplayName") == "Kalejdor i Siatkon":
            found[key] = reg_value(UNINSTALL + "\\" + key, "DisplayVersion")
    return found


def install(path, what):
    done = wine("msiexec", "/i", path, "/qn")
    if done.returncode != 0:
        fail("msiexec /i %s (%s) ended with %d" % (path, what, done.returncode))


# The tables.
properties = dict(row[:2] for row in table(msi, "Property"))
if properties.get("ProductVersion") != version:
    problems.append("ProductVersion is %s, not %s" % (properties.get("ProductVersion"), version))
if properties.get("UpgradeCode") != UPGRADE_CODE:
    problems.append("UpgradeCode is %s, not the fixed %s" % (properties.get("UpgradeCode"),
                                                            UPGRADE_CODE))
if sorted(row[2].split("|")[-1] for row in table(msi, "File")) != files:
    problems.append("the files are %s, not %s" % (table(msi, "File"), files))
if ["PATH", "=-*PATH", "[~];[INSTALLDIR]", "Programs"] not in table(msi, "Environment"):
    problems.append("no PATH row: %s" % table(msi, "Environment"))
if not any(row[0] == UPGRADE_CODE for row in table(msi, "Upgrade")):
    problems.append("no Upgrade row for the UpgradeCode (MajorUpgrade)")
if problems:
    fail("\n- ".join([""] + problems))

path_before = reg_value(ENVIRONMENT, "PATH")
if path_before is None:
    fail("no system PATH in the Wine prefix")
if products():
    fail("the Wine prefix has a product installed already: %s" % products())


def check_installed(what):
    installed = sorted(os.listdir(folder)) if os.path.isdir(folder) else None
    if installed != files:
        fail("%s: %s holds %s, not %s" % (what, folder, installed, files))
    path = reg_value(ENVIRONMENT, "PATH")
    entries = [e for e in path.split(";") if e.rstrip("\\").lower() ==
               r"c:\program files\kalejdor i siatkon"]
    if len(entries) != 1:
        fail("%s: the system PATH holds the programs' folder %d times: %s"
             % (what, len(entries), path))


def remove_and_check(what, removals):
    """msiexec /x, then nothing may be left (`removals`: how many removals
    of the PATH entry there were since the install, each leaving Wine's
    `;`). That `;` is taken away again afterwards: with it the next
    install's entry would follow an empty one, which Wine's cmd does not
    search past."""
    done = wine("msiexec", "/x", msi, "/qn")
    if done.returncode != 0:
        fail("%s: msiexec /x ended with %d" % (what, done.returncode))
    left = []
    if os.path.exists(folder):
        left.append("%s: %s" % (folder, os.listdir(folder)))
    if products():
        left.append("uninstall keys %s" % products())
    path_after = reg_value(ENVIRONMENT, "PATH")
    if path_after not in (path_before, path_before + ";" * removals):
        left.append("PATH %r, before the install %r" % (path_after, path_before))
    if left:
        fail("%s: the removal left:\n- %s" % (what, "\n- ".join(left)))
    print("%s: removed, no file, no folder, no uninstall key; PATH as before%s" % (
        what, " (but for Wine's trailing ';' of each removal)" if path_after != path_before else ""))
    wine("reg", "add", ENVIRONMENT, "/v", "PATH", "/t", "REG_EXPAND_SZ", "/d", path_before, "/f")


# Installed, both programs by name from a folder of the user's data, removed.
install(msi, version)
if list(products().values()) != [version]:
    fail("after the install the products are %s" % products())
check_installed("installed")
data = os.path.join(drive_c, "dane")
shutil.rmtree(data, ignore_errors=True)
os.makedirs(data)
with open(os.path.join(data, "dane.txt"), "wb") as f:
    f.write(b"imie;miasto\r\nAla;Krakow\r\n")
open(os.path.join(data, "las.jpg"), "wb").close()
for command, answers, made in (("rubrik dane.txt", b"", "dane.htm"),
                               ("kadrun las.jpg", b"index.html\r\n3\r\n", "ani0000.htm")):
    # cmd finds the program on PATH, as a console window does.
    done = wine("cmd", "/c", *command.split(), stdin=answers, cwd=data)
    if done.returncode != 0 or not os.path.isfile(os.path.join(data, made)):
        fail("`%s` in C:\\dane ended with %d and made no %s:\n%s" % (
            command, done.returncode, made, done.stdout.decode("cp1250", "replace")[-600:]))
    print("ran by name from C:\\dane: " + command)
shutil.rmtree(data)
remove_and_check("installed", 1)

# An upgrade: an older version (the same MSI with version 1.0 and a
# ProductCode of its own, as an older build made it), then this one.
with tempfile.TemporaryDirectory() as scratch:
    older = os.path.join(scratch, "older.msi")
    shutil.copy(msi, older)
    subprocess.run(["msibuild", older,
                    "-q", "UPDATE `Property` SET `Value` = '1.0' WHERE `Property` = 'ProductVersion'",
                    "-q", "UPDATE `Property` SET `Value` = '{0E1D2C3B-4A59-4687-9A0B-C1D2E3F40516}' "
                          "WHERE `Property` = 'ProductCode'"], check=True)
    install(older, "version 1.0")
    if list(products().values()) != ["1.0"]:
        fail("after installing 1.0 the products are %s" % products())
    install(msi, "over 1.0")
    if list(products().values()) != [version]:
        fail("after installing %s over 1.0 the products are %s (the older one must go)"
             % (version, products()))
    check_installed("upgraded")
print("MSI %s installed over 1.0 replaced it" % version)
remove_and_check("upgraded", 2)
