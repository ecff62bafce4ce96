/*
 * Checks how Windows console key records become the keys of a PC keyboard, and how a Ctrl-Break
 * reported twice is counted once. Both tests run from tables and build their records and times by
 * hand, so they need no console and no real waiting. In the first, the records of a case go in
 * order through translateKeyRecord, which appends to one list that is compared at the end. In the
 * second, each step is checked as it is made, because BreakPairing's answer depends on the steps
 * before it.
 */
#include "terminal/windows/windows_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace balanzo {
namespace {

namespace ck = control_key;

// The expected keys are those of the whole record sequence, not one for each record: a record may
// give no key, one, or several through its repeat count.
struct Case {
  const char* name;
  std::vector<ConsoleKeyRecord> records;
  std::vector<Key> keys;
};

// A key-down record as the console sends it.
ConsoleKeyRecord down(std::uint16_t vk, char16_t character, std::uint32_t controls = 0,
                      std::uint16_t repeat = 1) {
  // The fourth field is 0 in every record here, so the expected keys follow from the virtual key,
  // the character, the control state and the repeat count alone.
  return {true, repeat, vk, 0, character, controls};
}
// Releases normally give no key. They matter for Alt (0x12), whose release carries the character
// composed on the keypad.
ConsoleKeyRecord up(std::uint16_t vk, char16_t character, std::uint32_t controls = 0) {
  return {false, 1, vk, 0, character, controls};
}

// Writes keys as text so that a failed comparison can be read. Extended keys get a leading 0,
// which keeps them apart from characters of the same code: [0 72] is not [72].
std::string keysText(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) text += (key.extended ? "[0 " : "[") + std::to_string(key.code) + "]";
  return text;
}

// Stands for a key press that was noticed but has no PC code, unlike the lock and Windows keys,
// which leave the list empty.
constexpr Key kUnknown = kUnknownKey;
constexpr Key kModifier = kModifierAloneKey;
constexpr std::uint32_t kEnh = ck::Enhanced;
// Windows reports AltGr as right Alt together with left Ctrl. The pair must be told from plain
// Alt, since AltGr with Q types @ while Alt with X is an unknown key.
constexpr std::uint32_t kAltGr = ck::RightAlt | ck::LeftCtrl;

// A typed character counts only if the PC set has it: U+00E9 gives 130, while the euro sign gives
// the unknown key. The two halves of a surrogate pair together give one unknown key, not two. A
// repeat count of 3 gives the key three times, and a count of 0 still gives it once.
const std::vector<Case>& cases() {
  // The Enhanced flag separates the cursor block from the keypad. With left Alt held, End and
  // PageDown without the flag (0x23, 0x22) are digits of an Alt code: they give nothing, and the
  // release of Alt with U+00E7 gives 135. With the flag, End is an unknown key at once and the
  // release, carrying no character, adds nothing.
  static const std::vector<Case> table = {
      {"letters and digits", {down('A', u'a'), down('A', u'A', ck::Shift), down('5', u'5')},
       {charKey('a'), charKey('A'), charKey('5')}},
      {"key-up records give nothing", {up('A', u'a'), up(0x0D, u'\r')}, {}},
      {"shift, ctrl or alt alone give the modifier marker",
       {down(0x10, 0, ck::Shift), down(0x11, 0, ck::LeftCtrl), down(0x12, 0, ck::LeftAlt),
        down(0xA1, 0, ck::Shift), down(0xA5, 0, ck::RightAlt | kEnh), up(0x10, 0)},
       {kModifier, kModifier, kModifier, kModifier, kModifier}},
      {"windows and lock keys alone give nothing",
       {down(0x5B, 0), down(0x5C, 0), down(0x14, 0, ck::CapsLock), down(0x90, 0, ck::NumLock), down(0x91, 0)},
       {}},
      {"enter, tab, backspace, escape", {down(0x0D, u'\r'), down(0x09, u'\t'), down(0x08, u'\b'), down(0x1B, 0x1B)},
       {charKey(13), charKey(9), charKey(8), charKey(27)}},
      {"escape and enter without a character (wine)", {down(0x1B, 0), down(0x0D, 0), down(0x08, 0)},
       {charKey(27), charKey(13), charKey(8)}},
      {"keypad enter is enter", {down(0x0D, u'\r', kEnh)}, {charKey(13)}},
      {"ctrl with letters gives control codes",
       {down('C', 3, ck::LeftCtrl), down('T', 20, ck::RightCtrl), down('Z', 26, ck::LeftCtrl),
        down(0x0D, 10, ck::LeftCtrl)},
       {charKey(3), charKey(20), charKey(26), charKey(10)}},
      {"ctrl-break record is the break key", {down(0x03, 3, ck::LeftCtrl | kEnh), down(0x03, 0, ck::RightCtrl)},
       {scanKey(scan::Break), scanKey(scan::Break)}},
      {"ctrl-space and ctrl-2 have no code", {down(' ', 0, ck::LeftCtrl), down('2', 0, ck::LeftCtrl)},
       {kUnknown, kUnknown}},
      {"cursor block",
       {down(0x26, 0, kEnh), down(0x28, 0, kEnh), down(0x25, 0, kEnh), down(0x27, 0, kEnh),
        down(0x24, 0, kEnh), down(0x23, 0, kEnh), down(0x21, 0, kEnh), down(0x22, 0, kEnh),
        down(0x2D, 0, kEnh), down(0x2E, 0, kEnh)},
       {scanKey(scan::Up), scanKey(scan::Down), scanKey(scan::Left), scanKey(scan::Right),
        scanKey(scan::Home), scanKey(scan::End), scanKey(scan::PageUp), scanKey(scan::PageDown),
        scanKey(scan::Insert), scanKey(scan::Delete)}},
      {"keypad with num lock off is the cursor block", {down(0x26, 0), down(0x2E, 0)},
       {scanKey(scan::Up), scanKey(scan::Delete)}},
      {"keypad with num lock on types digits", {down(0x68, u'8', ck::NumLock), down(0x6E, u'.', ck::NumLock)},
       {charKey('8'), charKey('.')}},
      {"function keys", {down(0x70, 0), down(0x79, 0), down(0x7A, 0), down(0x7B, 0), down(0x74, 0)},
       {scanKey(scan::F1), scanKey(scan::F10), scanKey(scan::F11), scanKey(scan::F12), scanKey(63)}},
      {"ctrl forms the PC has",
       {down(0x25, 0, ck::LeftCtrl | kEnh), down(0x27, 0, ck::RightCtrl | kEnh), down(0x23, 0, ck::LeftCtrl | kEnh),
        down(0x22, 0, ck::LeftCtrl | kEnh), down(0x24, 0, ck::LeftCtrl | kEnh)},
       {scanKey(scan::CtrlLeft), scanKey(scan::CtrlRight), scanKey(scan::CtrlEnd), scanKey(scan::CtrlPageDown),
        scanKey(scan::CtrlHome)}},
      {"other modified keys are unknown",
       {down(0x26, 0, ck::LeftCtrl | kEnh), down(0x26, 0, ck::Shift | kEnh), down(0x25, 0, ck::Shift | ck::LeftCtrl),
        down(0x70, 0, ck::Shift), down(0x21, 0, ck::LeftCtrl)},
       {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown}},
      {"alt with a key is unknown",
       {down('X', u'x', ck::LeftAlt), down(0x26, 0, ck::LeftAlt | kEnh), down(0x70, 0, ck::RightAlt),
        down(0x1B, 0x1B, ck::LeftAlt)},
       {kUnknown, kUnknown, kUnknown, kUnknown}},
      {"altgr characters are characters",
       {down('Q', u'@', kAltGr), down('E', u'\u20AC', kAltGr), down(0xDB, u'\u00E9', kAltGr), down('X', 0, kAltGr)},
       {charKey('@'), kUnknown, charKey(130), kUnknown}},
      {"typed characters to the PC set",
       {down(0xBA, u'\u00FC'), down(0xC0, u'\u00C7', ck::Shift), down(0xDE, u'\u00B0'), down(0xBF, u'\u00A7')},
       {charKey(129), charKey(128), charKey(248), kUnknown}},
      {"ctrl-backspace is backspace, shift-tab has no character",
       {down(0x08, 0x7F, ck::LeftCtrl), down(0x09, u'\t', ck::Shift), down(0x09, u'\t')},
       {charKey(8), kUnknown, charKey(9)}},
      {"a character outside the BMP is one unknown key", {down(0, 0xD83D), down(0, 0xDE00)}, {kUnknown}},
      {"control codes from ctrl with punctuation", {down(0xDB, 27, ck::LeftCtrl), down('6', 30, ck::LeftCtrl | ck::Shift)},
       {charKey(27), charKey(30)}},
      {"repeat counts", {down('A', u'a', 0, 3), down(0x28, 0, kEnh, 2), down(0x10, 0, ck::Shift, 2), down('B', u'b', 0, 0)},
       {charKey('a'), charKey('a'), charKey('a'), scanKey(scan::Down), scanKey(scan::Down), kModifier, kModifier,
        charKey('b')}},
      {"alt with keypad digits types the code on release",
       {down(0x12, 0, ck::LeftAlt), down(0x61, 0, ck::LeftAlt | ck::NumLock), down(0x63, 0, ck::LeftAlt | ck::NumLock),
        down(0x60, 0, ck::LeftAlt | ck::NumLock), up(0x12, u'\u00E7')},
       {kModifier, charKey(135)}},
      {"alt with the keypad, num lock off", {down(0x23, 0, ck::LeftAlt), down(0x22, 0, ck::LeftAlt), up(0x12, u'\u00E7')},
       {charKey(135)}},
      {"alt with the cursor block is not a code", {down(0x23, 0, ck::LeftAlt | kEnh), up(0x12, 0)}, {kUnknown}},
  };
  return table;
}

TEST(WindowsKeys, RecordsGiveTheKeysOfThePcKeyboard) {
  for (const Case& c : cases()) {
    // A new list for each case, because translateKeyRecord appends to what is already there.
    std::vector<Key> keys;
    for (const ConsoleKeyRecord& record : c.records) translateKeyRecord(record, keys);
    EXPECT_EQ(keysText(keys), keysText(c.keys)) << c.name;
  }
}

// One Ctrl-Break that comes both as a key record and as a control event,
// in either order, is one press; two presses are two, whatever their
// sources.
TEST(WindowsKeys, BreakFromBothSourcesIsOnePress) {
  using Source = BreakPairing::Source;
  // One report of a break: where it came from, when, and whether newPress should count it as a new
  // press. The times are plain numbers handed to newPress, so the cases run without delay.
  struct Step {
    Source source;
    std::int64_t atMs;
    bool press;
  };
  struct PairingCase {
    const char* name;
    std::vector<Step> steps;
  };
  // Only reports from different sources can pair, so two records or two events are two presses. In
  // the case with both, the event at 1 completes the press begun at 0, so the record at 200 opens
  // a new one, which the event at 201 completes. The last case uses kBreakPairMs + 1 to stay just
  // past the limit if the constant changes.
  const PairingCase cases[] = {
      {"record, then its event", {{Source::KeyRecord, 0, true}, {Source::ControlEvent, 5, false}}},
      {"event, then its record", {{Source::ControlEvent, 0, true}, {Source::KeyRecord, 5, false}}},
      {"records alone", {{Source::KeyRecord, 0, true}, {Source::KeyRecord, 100, true}}},
      {"events alone", {{Source::ControlEvent, 0, true}, {Source::ControlEvent, 100, true}}},
      {"two presses from both",
       {{Source::KeyRecord, 0, true}, {Source::ControlEvent, 1, false}, {Source::KeyRecord, 200, true},
        {Source::ControlEvent, 201, false}}},
      {"an event long after a record",
       {{Source::KeyRecord, 0, true}, {Source::ControlEvent, kBreakPairMs + 1, true}}},
  };
  for (const PairingCase& c : cases) {
    // The pairing remembers earlier reports, so each case needs its own. Otherwise the unmatched
    // record that ends one case could swallow the event that opens the next.
    BreakPairing pairing;
    for (const Step& step : c.steps) {
      // Every step has to be passed in, including those expected to return false, since it is the
      // call itself that uses up the waiting half of a pair.
      EXPECT_EQ(pairing.newPress(step.source, step.atMs), step.press) << c.name << " at " << step.atMs;
    }
  }
}

}  // namespace
}  // namespace balanzo
