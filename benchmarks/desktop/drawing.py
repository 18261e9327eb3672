"""The desktop benchmarks' charts, drawn with ImageMagick: shared colours and
the canvas that panels of drawing arguments go on."""
import subprocess

CLIENT_COLOUR, BARE_COLOUR, GOAL_COLOUR = "#e07b39", "#8a8f98", "#c0392b"


def annotation(text):
    return text.replace("%", "%%")  # ImageMagick's escape character


def draw(path, width, height, args):
    """A white width x height picture with ImageMagick's drawing arguments applied, saved at path."""
    subprocess.run(["convert", "-size", f"{width}x{height}", "xc:white", "-font", "DejaVu-Sans", *args, path],
                   check=True)
