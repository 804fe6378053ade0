"""Placeholder front of the simulated older controller."""


def start(*_args):
    pass


def control(_ctrl, _words, _line):
    return None
