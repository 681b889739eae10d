# Stands in for meet_xls_reader.py in the tests, going wrong as
# MEET_TEST_XLS_FAULT says, to show that the caller survives a helper that
# crashes, is killed, stalls, runs out of memory, writes nonsense or finds
# its xlrd broken.
import os
import signal
import sys

fault = os.environ.get("MEET_TEST_XLS_FAULT")
if fault == "crash":
    os.abort()
if fault in ("killed", "terminated"):
    # Halfway through a sheet, as when the system ends the process.
    sys.stdout.buffer.write(b"MEETXLS 1\nSHEET 1\nx\nCELL 1 1 N 1\n1\n")
    sys.stdout.buffer.flush()
    os.kill(os.getpid(), signal.SIGKILL if fault == "killed" else signal.SIGTERM)
if fault in ("xlrd-syntax-error", "xlrd-part-missing"):
    # The shipped helper (MEET_TEST_XLS_HELPER) with an xlrd package before
    # Debian's that fails to import.
    import runpy
    import shutil
    import tempfile
    folder = tempfile.mkdtemp()
    try:
        os.mkdir(os.path.join(folder, "xlrd"))
        with open(os.path.join(folder, "xlrd", "__init__.py"), "w") as init:
            init.write("def open_workbook(:\n" if fault == "xlrd-syntax-error" else "from . import book\n")
        sys.path.insert(0, folder)
        runpy.run_path(os.environ["MEET_TEST_XLS_HELPER"], run_name="__main__")
    finally:
        shutil.rmtree(folder)
if fault == "hang":
    import time
    while True:
        time.sleep(3600)
if fault == "balloon":
    # As the shipped helper ends when the memory allowed runs out.
    try:
        hoard = []
        while True:
            hoard.append(bytes(1 << 20))
    except MemoryError:
        os._exit(4)
if fault == "garbage":
    sys.stdout.buffer.write(b"MEETXLS 1\nCELL 1 1 T 99999\nEND\n")
    sys.stdout.buffer.flush()
    sys.exit(0)
sys.exit(1)
