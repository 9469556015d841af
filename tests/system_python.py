"""Imported first by a test script that needs h5py or numpy.

Where the interpreter running the script lacks them (another Python first on
the path), the script runs again under the system's interpreter, which has
Debian's python3-h5py and python3-numpy; where that one lacks them too, the
script fails saying so.
"""
import os
import sys

try:
    import h5py  # noqa: F401
    import numpy  # noqa: F401
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("FAIL: no Python with h5py and numpy (Debian: python3-h5py)")
    sys.exit(1)
