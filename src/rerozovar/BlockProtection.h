#pragma once
// Block protection: server code, scripts, applets, styles, preformatted
// text, noop blocks, PHP, ASP and cfscript blocks are cut out of a page
// before the markup passes run, kept in one store per kind, and put back in
// place of the markers they left afterwards.
//
// Usage, once per page: Separation(page, ...) -> work on the marked page and
// on the stores -> Recombination(marked page). The state of one page lives in
// one PrepareHandling object; the owner of the page (the page optimizer's job,
// the tag checker) owns it, so several pages can be handled at once.
//
// Layout (shared with the minifiers and the tag checker, keep it exact):
//  * page marker:  page code + number           (ASP: page code, byte 6, number)
//  * store:        block 1, then for each block k >= 2 the store code, the
//                  number 2k (ASP: byte 6 first) and block k
//  * a block runs from its opening word ("script", "?", "%") to just before
//    its closing; block 1 carries the first-opening mark after the word
//    (byte 6; ASP byte 5)
//  * after a page marker the page goes on with the closing mark:
//    "/" + tag word + byte 7 for tag kinds, byte 6 + ">" for PHP,
//    byte 5 + ">" for ASP.
// The k-th block of a kind has the marker number 2k+1 (3, 5, 7, ...).
//
// Every pass is linear in the page size.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trimora {

class RunObserver;

// The nine kinds in the order in which Separation takes them; Recombination
// takes them in the reverse order, so blocks cut later (which may hold the
// markers of kinds cut earlier) go back first.
enum class BlockKind { Server, Script, Applet, Style, Pre, Noop, Php, Asp, CFScript };
inline constexpr std::size_t kBlockKindCount = 9;

struct BlockKindInfo {
  BlockKind kind;
  std::string_view upperWord;  // tag word on a page in capitals ("" for PHP, ASP)
  std::string_view lowerWord;  // tag word otherwise
  std::string_view pageCode;   // marker left in the page
  std::string_view storeCode;  // separator between blocks in the store
};

// The table of kinds, indexed by static_cast<size_t>(BlockKind).
const std::array<BlockKindInfo, kBlockKindCount>& blockKinds();
const BlockKindInfo& blockKind(BlockKind kind);

namespace BlockMarker {
// Every page code and store code begins with this; other steps look for it.
inline constexpr std::string_view prefix = "<^7@q3";
// The marks the protection writes.
inline constexpr char kAspFirstAndClose = '\x05';
inline constexpr char kFirstOpen = '\x06';  // also PHP closing and ASP number start
inline constexpr char kTagClose = '\x07';
// The cut itself works on positions, so no cut mark (byte 11) is ever
// written into a page or a store.

// The page marker for the block with marker number `number` (3, 5, 7 ...).
std::string pageMarker(BlockKind kind, std::size_t number);
// The store separator in front of block k (number = 2k).
std::string storeSeparator(BlockKind kind, std::size_t number);
}  // namespace BlockMarker

// PHP prints nothing of the one line end right after a closing "?>", so the
// text after that line end runs on from the code's output: "<?= $a ?>",
// a line end and a tab print the value and the tab, nothing between them.
// Whether a closing, as written or as the protection leaves it in a page
// (byte 6 and ">"), ends right before `at`.
bool closesPhpCodeAt(std::string_view text, std::size_t at);
// With `at` one past a closing: the length of that line end (2 for CR LF,
// 1 for CR or LF), 0 when none follows.
std::size_t lineEndTakenByPhpAt(std::string_view text, std::size_t at);
// Whether the bytes before `at` are such a line end.
bool followsLineEndTakenByPhp(std::string_view text, std::size_t at);
// Where each closed piece of PHP code of a text ends (one past its "?>"),
// in text order.
std::vector<std::size_t> phpClosings(std::string_view text);

// The cut-out blocks of one kind and how the cut went.
struct BlockStore {
  std::string text;       // the blocks, in the layout above
  std::size_t count = 0;  // pieces of the cut: 2 * blocks + 1 (meaningful when balanced)
  bool balanced = false;  // the kind was cut out; Recombination puts it back
  std::size_t blocks() const { return balanced ? (count - 1) / 2 : 0; }
};

// The script openings (positions of "<script") without the self-closed
// start tags among them, when those are what keep the page's scripts from
// pairing up (closed: the page holds a script end tag): they open no block.
// Returns whether it dropped any; otherwise open stays as it was.
bool dropSelfClosedScripts(std::string_view page, std::vector<std::size_t>& open,
                           const std::vector<std::size_t>& close, bool closed);

// Whether the tag words of a page may be written in capitals when its text
// votes for them: an XHTML page's element names are lower case, and a
// <SCRIPT>, <STYLE> or <PRE> there is no script, style sheet or
// preformatted text. A page that counts as XHTML only by what its text
// says (a manual about it) and writes its own <HTML> in capitals keeps
// the vote.
bool capitalsMayStand(std::string_view page, std::string_view fileName);

class PrepareHandling {
 public:
  // One store per kind, indexed by static_cast<size_t>(BlockKind).
  std::array<BlockStore, kBlockKindCount> stores;

  // True once the page could not be protected cleanly: a kind whose openings
  // and closings do not pair up, a script comment opening onto a second script
  // start, a page holding the marker prefix, or a recombination that could not
  // put every block back. Only ever set by Separation and Recombination; the
  // owner clears it (reset()) before a new page. A page so marked must be
  // written as it was read.
  bool isCorrupt = false;
  // Why the page was left unchanged, for its log row; empty when it was not.
  std::string problem;

  // Tag words as decided by the letter-case vote of the last Separation.
  bool upperCaseTags = false;

  // Fresh state for a new page: stores, counts, flags, isCorrupt, problem.
  void reset();

  // Cuts the blocks of every kind that balances out of `page` and returns the
  // marked page. relPath decides the noop and ASP conditions, or pageName
  // when relPath is empty. Reports "Analyzing the code" as status.
  std::string Separation(std::string_view page, std::string_view relPath,
                         std::string_view pageName, RunObserver& observer);

  // Puts every block back in place of its marker and empties the stores.
  // When a marker is missing, out of order or damaged, or a store does not
  // hold exactly the blocks the markers ask for, no block is dropped: the
  // page is marked corrupt and the text handed to Separation is returned.
  // A page that was not separated since the last Recombination is returned
  // unchanged.
  std::string Recombination(std::string_view page);

  // True between a Separation and its Recombination.
  bool isPending() const { return pending_; }
  // True when the last Separation cut at least one kind.
  bool anyBalanced() const;
  // The stores of the cut kinds whose blocks are the page's own markup
  // (preformatted text, noop blocks), kept from the markup steps only so
  // that they stay as written; the other kinds hold code.
  std::vector<std::string_view> markupStores() const;

  BlockStore& store(BlockKind kind) { return stores[static_cast<std::size_t>(kind)]; }
  const BlockStore& store(BlockKind kind) const {
    return stores[static_cast<std::size_t>(kind)];
  }
  // The tag word of a kind as written back ("?" for PHP, "%" for ASP).
  std::string_view tagWord(BlockKind kind) const;

  // The stores under the names the code steps know them by.
  std::string& serStr() { return store(BlockKind::Server).text; }
  std::string& scrStr() { return store(BlockKind::Script).text; }
  std::string& appStr() { return store(BlockKind::Applet).text; }
  std::string& styStr() { return store(BlockKind::Style).text; }
  std::string& preStr() { return store(BlockKind::Pre).text; }
  std::string& nooStr() { return store(BlockKind::Noop).text; }
  std::string& phpStr() { return store(BlockKind::Php).text; }
  std::string& aspStr() { return store(BlockKind::Asp).text; }
  std::string& CFscrStr() { return store(BlockKind::CFScript).text; }

 private:
  void markCorrupt(std::string_view why);

  std::string original_;  // the text handed to Separation, for a failed recombination
  bool pending_ = false;
};

}  // namespace trimora
