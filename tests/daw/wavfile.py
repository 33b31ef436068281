"""32-bit float WAV files with nothing but the standard library: what the DAW stage
writes as input and reads back from the exports."""
import array
import struct
import sys

FLOAT_TAG = 3
EXTENSIBLE_TAG = 0xFFFE


def write_float_wav(path, channels, rate):
    """Writes a list of equally long channel lists as an interleaved float WAV."""
    frames = len(channels[0])
    data = array.array("f", (channels[c][i] for i in range(frames) for c in range(len(channels))))
    if sys.byteorder != "little":
        data.byteswap()
    payload = data.tobytes()
    count = len(channels)
    fmt = struct.pack("<HHIIHH", FLOAT_TAG, count, rate, rate * 4 * count, 4 * count, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(payload)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(payload)) + payload)


def read_float_wav(path):
    """(channel count, rate, interleaved samples as array('f')) of a float WAV."""
    with open(path, "rb") as f:
        b = f.read()
    if b[:4] != b"RIFF" or b[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF/WAVE file")
    i, fmt, data = 12, None, None
    while i + 8 <= len(b):
        chunk, size = b[i:i + 4], struct.unpack("<I", b[i + 4:i + 8])[0]
        body = b[i + 8:i + 8 + size]
        if chunk == b"fmt ":
            tag, count, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == EXTENSIBLE_TAG and len(body) >= 26:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, count, rate, bits)
        elif chunk == b"data":
            data = body
        i += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, count, rate, bits = fmt
    if tag != FLOAT_TAG or bits != 32:
        raise ValueError(f"{path}: format tag {tag} with {bits} bits, not 32-bit float")
    samples = array.array("f")
    samples.frombytes(data[:len(data) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    return count, rate, samples
