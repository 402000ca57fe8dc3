#pragma once
// dazo-board admin: the operator's tools, on the same --db as the running board.
//
//   dazo-board admin [--db WHERE] COMMAND [ARGUMENT]
//     pending                 the runs held for review, one line each
//     approve ID | reject ID  a held run shown, or refused for good
//     hide ID | unhide ID     a shown run off its board (the player's best before it
//                             comes back), and on again
//     ban KEYHASH | unban KEYHASH
//                             every entry of a key off the boards and its submissions
//                             refused, and back
//     names                   the claimed and reserved names, one line each
//     free-name NAME | reserve-name NAME
//     backup FILE             an online, consistent copy of an SQLite board
//     purge --keep N          delete the stored runs of each key on each board but its
//                             entry, its held runs and its last N
// Each prints its line (or lines) on stdout and exits 0, or one line on stderr and
// exits 1 (nothing done) or 2 (a bad command line).

// argv[0] is "admin".
int RunAdmin(int argc, char** argv);
