"""The ways vexlor-cli can be run over the same paths, which must all give the same bytes: one
file at a time, many in flight on one thread or on several, one file a thread, the option's
three spellings, and plain system calls in place of the kernel's ring."""

import os
import subprocess

# (name, options, plain calls)
SETTINGS = [
    ("-j 1, plain calls", ["-j", "1"], True),
    ("-j 1", ["-j", "1"], False),
    ("default -j", [], False),
    ("-j 3", ["-j", "3"], False),
    ("-j3, plain calls", ["-j3"], True),
    ("--jobs=8", ["--jobs=8"], False),
    ("-j 70, one file a thread", ["-j", "70"], False),
]

FORMS = ["--json", "--csv", "--summary", None]


def run_cli(cli, args, plain=False, **kwargs):
    env = dict(os.environ)
    env.pop("VEXLOR_PLAIN_READS", None)
    if plain:
        env["VEXLOR_PLAIN_READS"] = "1"
    return subprocess.run([cli, *args], capture_output=True, timeout=120, env=env,
                          stdin=subprocess.DEVNULL, **kwargs)


def assert_same_for_every_setting(test, cli, arguments, forms=FORMS, settings=SETTINGS):
    """Each form's output, errors and exit status under every setting are those of one file at
    a time with plain calls. Returns the reference runs by form."""
    references = {}
    for form in forms:
        options = [form] if form else []
        reference = run_cli(cli, [*options, "-j", "1", *arguments], plain=True)
        test.assertGreater(len(reference.stdout), 0, f"{form}: no output")
        references[form] = reference
        for name, jobs, plain in settings:
            with test.subTest(form=form, setting=name):
                result = run_cli(cli, [*options, *jobs, *arguments], plain=plain)
                test.assertEqual(result.stdout, reference.stdout)
                test.assertEqual(result.stderr, reference.stderr)
                test.assertEqual(result.returncode, reference.returncode)
    return references
