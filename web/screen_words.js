// What changed on BALANZO's screen, in words for a screen reader: the page
// reads each new screen after the last one (rows of text, 80 columns) and
// says what changed as a list of parts, each said with a break after it.
//
//  - The weight table (a row of labels, LEFT FRONT ... RIGHT FRONT, over a
//    row of their values, three times) as fields, each its label and its
//    value ("RIGHT FRONT: 100 kg -100.0%"); a field that holds its own
//    label ("TOTAL WEIGHT = 100 kg") as it stands. Only the fields that
//    changed.
//  - Any other row by what changed on it, widened to whole words, in parts
//    where the row has wide gaps ("(1) RIGHT FRONT WEIGHT", "(A) ABOUT"):
//    a prompt, "Redo from start", the notice, a page.
//  - Nothing of the line being typed that is the keys typed: a screen
//    reader says those itself.
'use strict';

window.balanzoScreenWords = (() => {
  // Fields of a row are at least this many blanks apart; within a field
  // ("0.0% -   0 kg") there are fewer.
  const FIELD_GAP = /\s{5,}/;
  // The table's rows of labels: each begins with one of the left-hand
  // labels, and its values stand on the row below.
  const LABEL_ROW = /^\s*LEFT (FRONT|SIDE|REAR)\b/;

  const spoken = (text) => text.trim().replace(/\s+/g, ' ');

  // The parts of `text` between wide gaps, each with the column it starts at.
  function segments(text) {
    const parts = [];
    const gap = new RegExp(FIELD_GAP.source, 'g');
    let start = 0;
    for (;;) {
      const match = gap.exec(text);
      const end = match ? match.index : text.length;
      const part = text.slice(start, end);
      if (part.trim()) parts.push({ column: start + part.search(/\S/), text: spoken(part) });
      if (!match) return parts;
      start = match.index + match[0].length;
    }
  }

  // The table's fields on `rows`, each { key, text, rows: [label row, value
  // row] }: a label over its value, or a field holding its own label.
  function tableFields(rows) {
    const fields = [];
    for (let row = 0; row + 1 < rows.length; ++row) {
      if (!LABEL_ROW.test(rows[row])) continue;
      const labels = segments(rows[row]);
      const values = segments(rows[row + 1]);
      const own = (part) => part.text.includes('=');
      const bare = values.filter((part) => !own(part));
      let next = 0;
      for (const label of labels) {
        if (own(label)) {
          fields.push({ key: `${row}:${label.text.split('=')[0].trim()}`, text: label.text });
          continue;
        }
        const value = bare[next++];
        fields.push({ key: `${row}:${label.text}`, text: value ? `${label.text}: ${value.text}` : label.text });
      }
      for (const value of values.filter(own)) {
        fields.push({ key: `${row + 1}:${value.text.split('=')[0].trim()}`, text: value.text });
      }
      row += 1;
    }
    return fields;
  }

  function tableRows(rows) {
    const taken = new Set();
    rows.forEach((text, row) => {
      if (row + 1 < rows.length && LABEL_ROW.test(text)) {
        taken.add(row);
        taken.add(row + 1);
      }
    });
    return taken;
  }

  const isWordCharacter = (c) => c !== undefined && c !== ' ';
  // A word that the new text ends and old text goes on with ("Redo from
  // start" over "SELECT"): a small letter followed by a capital.
  const wordBreak = (a, b) => /[a-z]/.test(a) && /[A-Z]/.test(b);

  // What changed on a row: { written, parts }, the characters from the
  // first change to the last, and the parts to say, widened to whole words.
  function rowChange(before, after) {
    const width = Math.max(before.length, after.length);
    let first = 0;
    while (first < width && before[first] === after[first]) ++first;
    if (first === width) return { written: '', parts: [] };
    let last = width - 1;
    while (last > first && before[last] === after[last]) --last;
    const written = after.slice(first, last + 1).trim();
    while (first > 0 && isWordCharacter(after[first - 1]) && isWordCharacter(after[first])
      && !wordBreak(after[first - 1], after[first])) --first;
    while (last + 1 < after.length && isWordCharacter(after[last + 1]) && isWordCharacter(after[last])
      && !wordBreak(after[last], after[last + 1])) ++last;
    return { written, parts: segments(after.slice(first, last + 1)).map((part) => part.text) };
  }

  // The parts to say for the screen `after` (rows and cursor, as
  // window.balanzoScreen gives them) following `before` (null: nothing was
  // shown before), `typed` the text typed in between.
  function describe(before, after, typed = '') {
    const old = before ? before.rows : [];
    const rows = after.rows;
    const changed = rows.map((text, row) => (old[row] || '') !== text);
    if (!changed.includes(true)) return [];
    // Only the line being typed: the keys, which a screen reader says.
    const cursor = after.cursor;
    const typing = before && cursor.visible !== false && before.cursor.visible !== false
      && before.cursor.row === cursor.row
      && changed.every((change, row) => !change || row === cursor.row - 1);
    if (typing) return [];

    // The row the answer was typed on: what of it is the keys typed.
    const typingRow = before && before.cursor.visible !== false ? before.cursor.row - 1 : -1;
    const parts = [];
    const table = tableRows(rows);
    const oldFields = new Map(tableFields(old).map((field) => [field.key, field.text]));
    let tableSaid = false;
    rows.forEach((text, row) => {
      if (table.has(row)) {
        if (tableSaid) return;
        tableSaid = true;
        for (const field of tableFields(rows)) {
          if (oldFields.get(field.key) !== field.text) parts.push(field.text);
        }
        return;
      }
      if (!changed[row]) return;
      const change = rowChange(old[row] || '', text);
      if (row === typingRow && typed.includes(change.written)) return;
      parts.push(...change.parts);
    });
    return parts;
  }

  return { describe };
})();
