# Stands in for meet_xls_reader.py in the tests, going wrong as
# MEET_TEST_XLS_FAULT says, to show that the caller survives a helper that
# crashes, stalls, runs out of memory or writes nonsense.
import os
import sys

fault = os.environ.get("MEET_TEST_XLS_FAULT")
if fault == "crash":
    os.abort()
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
