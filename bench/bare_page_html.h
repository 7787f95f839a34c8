// The bare page's documents: each the least a page of vexan's must do, written plainly.
#pragma once

#include <string>

namespace vexan::bench {

// `rows` plain table rows under a heading.
std::string rows_page(long rows);

// The connect screen: a drawing whose spark flickers every 2 s (a class toggled each second)
// and a scan of the bus at once and then every 8 s, whose devices are drawn only when the list
// changed.
std::string connect_screen_page();

// The songs page: opens the player, reads each unit's storage and songs, shows the songs in a
// virtual list (28 px rows, 5 more above and below the visible ones) inside `.scroller`, and then
// keeps the connected page's timers: a status call every 3 s, the heartbeat (a storage read of
// unit 0) every 30 s and the playlists of both units every 60 s, none of which draws anything.
// With `connect_on_request` it connects only when `benchConnect()` is run, and then says how
// long each step took, until the rows were drawn; it keeps no timers.
std::string songs_page(bool connect_on_request);

// The transmission page of one file: opens the player at once, and when `benchUpload()` is run
// uploads the file, drawing the bar and the bytes sent from `benchProgress(sent, total)`, and
// then says how long it took until the page showed the song done.
std::string upload_page(const std::string& file_name);

}  // namespace vexan::bench
