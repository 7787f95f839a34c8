"""The playlist picker from a real keyboard on the X server: Space checks a song, Enter on
"加入歌单 (1)" opens the picker with the focus on its list and its first row highlighted, the
arrow keys move the highlight and Enter (or Space) adds the song to that playlist on the
simulated player."""
import unittest

from screens_common import (connect_from_scan, element_ref, keys, take_window_focus, text_of,
                            texts, wait_notice)
from unplug_common import wait_seeded_songs
from vexan_e2e import VexanRun, player_launcher_path, wait_until

PLAYLISTS = ["通勤", "跑步"]


def picker_open(session):
    return bool(session.find_all(".playlist-picker"))


def focused_label(session):
    return session.execute(
        "return document.activeElement && document.activeElement.getAttribute('aria-label')")


def picker_rows(session):
    return [text.strip() for text in texts(session, ".playlist-picker tbody tr td:first-child")]


def highlighted_playlist(session):
    return (text_of(session, ".playlist-picker tbody tr.active td:first-child") or "").strip()


def songs_of(session, title):
    """The titles of the songs in the playlist of internal memory shown as `title` (its title, or
    its name when it has none)."""
    listed = session.invoke("list_playlists", {"memUnit": 0})["ok"]
    playlist = next(p for p in listed if (p["title"] or p["name"]) == title)
    answer = session.invoke("list_playlist_songs", {"playlistFileNo": playlist["file_no"], "memUnit": 0})
    return [song["title"] for song in answer["ok"]]


@unittest.skipUnless(player_launcher_path(), "the simulated player (vexan_sim_usb) is not built")
class PlaylistPickerFromTheKeyboard(unittest.TestCase):
    def test_arrows_move_the_highlight_and_enter_or_space_chooses(self):
        with VexanRun(player=[]) as run:
            s = run.session
            connect_from_scan(run, self)
            wait_seeded_songs(run, self)
            for name in PLAYLISTS:
                self.assertIn("ok", s.invoke("create_playlist", {"name": name, "memUnit": 0}))
            take_window_focus(run, s)

            def to_song_list():
                # Where the keys go back to between rounds (a closed picker hands the focus to
                # its button, on which Space would press it).
                s.execute("document.querySelector('[aria-label=\"歌曲列表\"]').focus()")

            def open_picker():
                # The next song, highlighted by the arrow and checked by Space.
                to_song_list()
                keys(run, "Down", "space")
                add = s.wait_for_text("加入歌单 (1)", css=".batch-toolbar button")
                s.execute("arguments[0].focus()", element_ref(add))
                keys(run, "Return")
                wait_until(lambda: picker_open(s), 10, what="the playlist picker")

            # The page's playlist cache knows the new playlists after 刷新歌单.
            open_picker()
            s.click(s.wait_for_text("刷新歌单"))
            wait_until(lambda: set(PLAYLISTS) <= set(picker_rows(s)), 20,
                       what="the new playlists in the picker")
            rows = picker_rows(s)
            keys(run, "Escape")
            wait_until(lambda: not picker_open(s), 10, what="the picker to close")
            to_song_list()
            keys(run, "space")  # the song's check mark off again

            before = {title: len(songs_of(s, title)) for title in rows[:2]}
            for case, moves, choose, playlist in [("Down, then Enter", ["Down"], "Return", rows[1]),
                                                  ("Space at once", [], "space", rows[0])]:
                with self.subTest(case):
                    open_picker()
                    self.assertEqual(focused_label(s), "目标歌单")
                    self.assertEqual(highlighted_playlist(s), rows[0])
                    keys(run, *moves)
                    self.assertEqual(highlighted_playlist(s), playlist)
                    song = text_of(s, ".song-table tbody tr.checked .song-title")
                    keys(run, choose)
                    wait_until(lambda: not picker_open(s), 10, what="the picker to close")
                    wait_notice(s, "加入歌单完成：成功 1 项")
                    wait_until(lambda: song in songs_of(s, playlist), 20,
                               what=f"{song!r} in {playlist!r}")
            self.assertEqual({title: len(songs_of(s, title)) for title in rows[:2]},
                             {title: count + 1 for title, count in before.items()})


if __name__ == "__main__":
    unittest.main()
