#!/usr/bin/python3
"""The operator's servers.ini, checked before anything ships with it.

    servers_ini.py [--allow-loopback] FILE         check it; say what is wrong
    servers_ini.py [--allow-loopback] --cxx FILE   check it, then print its
                                                   addresses as the program's
                                                   compiled-in defaults

The file says where the operator's servers are: section [servers], one key
for each service, each value a base address such as https://pay.example.com.
Every installed client talks only to these addresses, so a file that names a
wrong or missing server must stop the build rather than reach players: a
missing key would send that service to the program's compiled-in default,
and an address on the player's own computer hands the player's account to
whatever listens there. --allow-loopback is for the demo and the tests.
"""
import argparse
import ipaddress
import re
import socket
import sys

SECTION = "servers"
# In the order of the program's OperatorHosts fields.
KEYS = ("site", "pay", "kefu", "portal", "log", "cs")
LABEL = r"[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
BASE_ADDRESS = re.compile(
    rf"(?P<scheme>https?)://(?P<host>{LABEL}(?:\.{LABEL})*|\[[0-9A-Fa-f:.]+\])(?::(?P<port>[0-9]{{1,5}}))?/*")
EXAMPLE = "https://pay.example.com"


class Invalid(Exception):
    pass


def read_entries(data):
    """The [servers] keys and their values, as the program's profile reader sees them."""
    if data.startswith(b"\xef\xbb\xbf"):
        raise Invalid("it starts with a UTF-8 byte-order mark, which the program reads as part of its first line; "
                      "save it without one")
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        raise Invalid("it holds characters other than ASCII; server addresses are plain ASCII") from None
    entries, section = {}, None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if line.startswith("[") and "]" in line:
            section = line[1:line.index("]")].strip().lower()
        elif section == SECTION and line and not line.startswith(";"):
            key, equals, value = line.partition("=")
            key = key.strip().lower()
            if not equals:
                raise Invalid(f"line {number} of [{SECTION}] is not key=value: {raw!r}")
            if key not in KEYS:
                raise Invalid(f"unknown key {key!r} in [{SECTION}] (the keys are {', '.join(KEYS)})")
            if key in entries:
                raise Invalid(f"key {key!r} appears twice in [{SECTION}]")
            entries[key] = value.strip()
    return entries


def is_loopback(host):
    """Whether `host` names the computer the client runs on, in any of the forms a resolver takes."""
    host = host.strip("[]").lower()
    if host == "localhost" or host.endswith(".localhost"):
        return True
    try:
        address = ipaddress.ip_address(socket.inet_ntoa(socket.inet_aton(host)) if ":" not in host else host)
    except (OSError, ValueError):
        return False  # a host name
    mapped = getattr(address, "ipv4_mapped", None)
    return any(a is not None and (a.is_loopback or a.is_unspecified) for a in (address, mapped))


def check_address(key, value, allow_loopback):
    """The base address without trailing slashes; Invalid naming the key when it is not one."""
    match = BASE_ADDRESS.fullmatch(value)
    if not match or (match["port"] and not 0 < int(match["port"]) < 65536):
        raise Invalid(f"key {key!r}: {value!r} is not an http:// or https:// base address (such as {EXAMPLE}: "
                      "a scheme, a host and an optional port, no path)")
    if match["host"].startswith("["):
        try:
            ipaddress.IPv6Address(match["host"][1:-1])
        except ValueError:
            raise Invalid(f"key {key!r}: {match['host']} is not an IPv6 address") from None
    if not allow_loopback and is_loopback(match["host"]):
        raise Invalid(f"key {key!r}: {value!r} is this computer: every player's client would talk to whatever "
                      "listens there on the player's machine; give the operator's address "
                      "(--allow-loopback is for local test builds only)")
    return value.rstrip("/")


def load(path, allow_loopback=False):
    """The six base addresses of the file at `path`, by key; Invalid saying what is wrong."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise Invalid(f"cannot read it: {e.strerror}") from None
    entries = read_entries(data)
    missing = [key for key in KEYS if key not in entries]
    if missing:
        raise Invalid(f"[{SECTION}] lacks {', '.join(missing)}: every key must name the operator's server")
    return {key: check_address(key, entries[key], allow_loopback) for key in KEYS}


def cxx_initializer(addresses):
    """The addresses as a C++ initializer of the program's OperatorHosts."""
    return "{" + ", ".join(f'.{key} = L"{addresses[key]}"' for key in KEYS) + "}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--allow-loopback", action="store_true", help="accept addresses on this computer")
    parser.add_argument("--cxx", action="store_true", help="print the addresses as a C++ initializer")
    parser.add_argument("file")
    args = parser.parse_args()
    try:
        addresses = load(args.file, args.allow_loopback)
    except Invalid as e:
        print(f"{args.file}: {e}", file=sys.stderr)
        return 1
    if args.cxx:
        print(cxx_initializer(addresses))
    return 0


if __name__ == "__main__":
    sys.exit(main())
