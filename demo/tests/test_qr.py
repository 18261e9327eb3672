"""The payment panel's QR encoder: the codes it draws, module for module, as
another encoder draws them, and codes a reader can read.

    python3 -m unittest discover -s demo/tests
"""
import importlib.util
import os
import random
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_found = importlib.util.spec_from_file_location("demo_qr", os.path.join(DEMO, "site", "qr.py"))
qr = importlib.util.module_from_spec(_found)
_found.loader.exec_module(qr)

# Drawn by an independent encoder with the same version, level and mask;
# each row a number whose bits, most significant first, are the modules.
REFERENCE = [
    ("LumioVeyra", 1, "M", 7,
     "1fc77f 104041 174a5d 17455d 174f5d 105c41 1fd57f 400 12dba0 1cb2d1 97a6d 6a54b 115ab2 1024 1fcf76 105c33 "
     "1741a2 1754c7 1746fd 104300 1fd82a"),
    # Two blocks, interleaved.
    ("http://127.0.0.1:8080/pay/m?o=VY250101120000030A1B2", 4, "M", 2,
     "1fc546f7f 104134941 175c50a5d 17520425d 175cf9f5d 10514a941 1fd55557f 1e53900 17c64b17c b3edabef "
     "19dcf8114 11a39cd9d 97552018 1b24247ef 7c9b450e 102c269a4 1150b9039 19af46fef 841b4914 181cf0a5e "
     "187385e19 1c3eb2be5 10dbc4926 12ae92d67 124fc91f8 115ad16 1fcb78b56 105b9cd15 1757521fa 1758ed637 "
     "1751f53ec 1046e0a34 1fd4ed13a"),
    # Four blocks; text beyond ASCII goes as its UTF-8 bytes.
    ("S7 琉璃天阶 · " + "x" * 70, 6, "M", 0,
     "1fcb4a2aa7f 105f36a6a41 174a2d1d55d 1745cd9d95d 175f8e2e65d 104bbaaa241 1fd5555557f 19aa2600 "
     "1546aabeb12 6039546249 10fc954671b 151bea9a8ba be0ba9a8e8 686b67654d 97e8474557 41bca9aab2 270b8a8a38 "
     "162f2d5d5bd 1bd3b595927 1da40e2e282 f4d6262e8 1cafa51d94c 1bebb559117 1d948aaa6b0 4c14aafee8 "
     "e8e0541241 2e5157661b ea5ca8a9ba 19c2fb8b8e0 68d776754d 12e70747517 f27e9a9a32 11c3ea8abf8 1545d5d1d "
     "1fc5e959757 104312e2d12 175562625f8 174d8959e7c 1751ed55027 104f12a21e2 1fd5e2b3f5b"),
    # Too long for M at version 6: L, two blocks.
    ("http://127.0.0.1:8080/" + "q" * 90, 6, "L", 0,
     "1fc3222237f 1047bbbba41 175c111115d 1741aa7755d 1744002225d 104f88bbb41 1fd5555557f 1eddeea00 "
     "1df9aa88cc4 c1a55ddce1 1c7d8844567 d0222eec00 2500088ae9 1c06aadd549 26844444bf 1bb2eeeeae2 "
     "10608888c6b 1219ddddc69 1e544444447 836eeeee28 a5d55888e9 c13ffddd49 f77774447f 192dddeeaa2 "
     "1362aa88c68 91955dd8ed a588844573 18ae22eed28 13500188ae1 626aadd54b 155844448bf c12eeeeee2 "
     "165088889f9 11ddddf15 1fd4444475b 1056eeeef18 175154889f1 1743fddde99 175b744459f 105ddeeed92 "
     "1fd2a888beb"),
]


def rows_of(code):
    return [int("".join("1" if dark else "0" for dark in row), 2) for row in code.modules]


def png(code, scale=4, quiet=4):
    """The code as a greyscale PNG, with the quiet zone a reader expects."""
    n = code.size + 2 * quiet
    lines = []
    for r in range(n):
        line = bytearray(b"\0")
        for c in range(n):
            inside = quiet <= r < n - quiet and quiet <= c < n - quiet
            line += bytes([0 if inside and code.modules[r - quiet][c - quiet] else 255]) * scale
        lines += [bytes(line)] * scale

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", n * scale, n * scale, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(lines)))
            + chunk(b"IEND", b""))


class Encoding(unittest.TestCase):
    def test_codes_match_an_independent_encoder_module_for_module(self):
        for text, version, level, mask, rows in REFERENCE:
            with self.subTest(version=version, level=level):
                code = qr.encode(text, mask=mask)
                self.assertEqual((code.version, code.level, code.mask), (version, level, mask))
                self.assertEqual(rows_of(code), [int(row, 16) for row in rows.split()])

    def test_the_smallest_version_that_holds_the_text_is_chosen(self):
        # Byte capacities as published for each version and level.
        cases = [(14, 1, "M"), (15, 2, "M"), (26, 2, "M"), (27, 3, "M"), (62, 4, "M"), (63, 5, "M"),
                 (106, 6, "M"), (107, 6, "L"), (134, 6, "L")]
        for size, version, level in cases:
            with self.subTest(size=size):
                code = qr.encode("a" * size)
                self.assertEqual((code.version, code.level, code.size), (version, level, 17 + 4 * version))
        with self.assertRaises(ValueError):
            qr.encode("a" * 135)

    def test_the_path_draws_exactly_the_dark_modules(self):
        code = qr.encode("LumioVeyra")
        drawn = [[False] * code.size for _ in range(code.size)]
        for rectangle in qr.svg_path(code).split("z")[:-1]:
            x, y, width = map(int, rectangle[1:].replace("h", " ").split("v")[0].split())
            for c in range(x, x + width):
                self.assertFalse(drawn[y][c], (y, c))
                drawn[y][c] = True
        self.assertEqual(tuple(map(tuple, drawn)), code.modules)


@unittest.skipUnless(shutil.which("zbarimg"), "zbarimg (zbar-tools) reads the codes")
class Reading(unittest.TestCase):
    def test_a_reader_reads_every_version_and_mask(self):
        chance = random.Random(7)
        alphabet = "abcXYZ0189:/?=&%.-_ "  # ASCII: without an ECI a reader guesses the charset
        with tempfile.TemporaryDirectory() as folder:
            image = os.path.join(folder, "code.png")
            for length in (5, 20, 40, 55, 80, 100, 120):
                for mask in range(8):
                    text = "".join(chance.choice(alphabet) for _ in range(length))
                    while len(text.encode()) > 134:
                        text = text[:-1]
                    code = qr.encode(text, mask=mask)
                    with self.subTest(version=code.version, level=code.level, mask=mask):
                        with open(image, "wb") as f:
                            f.write(png(code))
                        read = subprocess.run(["zbarimg", "--quiet", "--raw", image], capture_output=True)
                        self.assertEqual(read.stdout.decode("utf-8").rstrip("\n"), text)


if __name__ == "__main__":
    unittest.main()
