"""Sets an MSI's two summary times (created, last saved) to SOURCE_DATE_EPOCH,
which wixl and msibuild leave at the time of the build; msibuild has no
option for them and rewrites the summary stream itself on every commit. The
stream's bytes come from `msiinfo extract`; the two times lie 12 bytes
apart (one after the other) inside one 64-byte mini sector, so they are found and set in the file
in place. Anything else found there stops the build.

    python3 msi_times.py MSIINFO FILE.msi EPOCH
"""
import struct
import subprocess
import sys

msiinfo, path, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
summary = subprocess.run([msiinfo, "extract", path, "\x05SummaryInformation"],
                         capture_output=True, check=True).stdout
# A property set: 28 header bytes, one section's FMTID and offset; the
# section holds its size, its count and (id, offset) pairs.
section = struct.unpack_from("<I", summary, 44)[0]
count = struct.unpack_from("<I", summary, section + 4)[0]
times = {}
for i in range(count):
    pid, offset = struct.unpack_from("<II", summary, section + 8 + 8 * i)
    if pid in (12, 13):  # PID_CREATE_DTM, PID_LASTSAVE_DTM
        kind = struct.unpack_from("<I", summary, section + offset)[0]
        if kind != 0x40:  # VT_FILETIME
            sys.exit("%s: summary property %d is of type %#x, not a time" % (path, pid, kind))
        times[pid] = summary[section + offset:section + offset + 12]
if sorted(times) != [12, 13]:
    sys.exit("%s: the summary holds no creation and save times" % path)
# Windows file time: 100 ns steps since 1601-01-01.
wanted = struct.pack("<IQ", 0x40, (epoch + 11644473600) * 10**7)
with open(path, "r+b") as f:
    data = bytearray(f.read())
    pair = times[12] + times[13]
    if summary.count(pair) != 1 or data.count(pair) != 1:
        sys.exit("%s: the summary times are not found once in the file" % path)
    where = data.find(pair)
    data[where:where + len(pair)] = wanted + wanted
    f.seek(0)
    f.write(data)
