"""Shared steps of the unplug and replug tests: pulling the simulated player out, waiting for
the page to notice, plugging it in again and connecting."""
import os
import signal

from screens_common import (SCAN_INTERVAL_S, SEEDED_SONGS, connect_from_scan, player_process,
                            song_rows, text_of, texts, title_text)
from vexan_e2e import wait_until

DISCONNECTED_NOTICE = "设备已断开"
# The page asks the back-end every 30 s whether the player is still there.
HEARTBEAT_S = 30.0


def unplug(run):
    os.kill(player_process(run), signal.SIGUSR1)


def replug(run):
    os.kill(player_process(run), signal.SIGUSR2)


def wait_connect_screen(run, test):
    """The page is back on the connect screen with the notice, within one heartbeat."""
    s = run.session
    wait_until(lambda: s.find_all(".connect-scene"), HEARTBEAT_S + 10,
               what="the connect screen after the unplug")
    test.assertIn(DISCONNECTED_NOTICE, texts(s, ".connect-notice"))
    test.assertNotIn("[Rio S50]", title_text(s) or "")
    test.assertEqual(s.invoke("is_connected"), {"ok": False})


def wait_seeded_songs(run, test, added=0):
    """The songs page lists the seeded songs of both units, and `added` more of the internal
    memory (songs linked onto the player to make its walk long); with those, the count of the
    whole list says it, as the table draws only the rows in view."""
    s = run.session
    if added:
        count = f"{len(SEEDED_SONGS[0]) + len(SEEDED_SONGS[1]) + added}"
        wait_until(lambda: text_of(s, ".filter-bar .filter-count") == f"{count} / {count}", 60,
                   what=f"{count} songs listed")
        return
    wait_until(lambda: len(song_rows(s)) == 5, 30, what="five song rows")
    by_unit = {"内置": set(), "SD 卡": set()}
    for row in song_rows(s):
        by_unit[row[4]].add(row[0])
    test.assertEqual(by_unit["内置"], set(SEEDED_SONGS[0]))
    test.assertEqual(by_unit["SD 卡"], set(SEEDED_SONGS[1]))
    test.assertEqual(text_of(s, ".filter-bar .filter-count"), "5 / 5")


def replug_and_connect(run, test, added=0):
    s = run.session
    replug(run)
    wait_until(lambda: s.find_all(".connect-scene.with-devices .rio-orb"), SCAN_INTERVAL_S + 2,
               what="the player's button after replugging")
    connect_from_scan(run, test)
    wait_seeded_songs(run, test, added)
