// Runs the two scripts of a wallpaper page the way a browser would at load time, once for each
// hour of the day, with the clock and the document stubbed. Prints one line per hour:
//   hour <TAB> mode <TAB> reloadsOnTheHour <TAB> written HTML
// Usage: node run_page_script.js PAGE
'use strict';
const fs = require('fs');
const vm = require('vm');

const page = fs.readFileSync(process.argv[2], 'latin1');
const scripts = [];
const open = '<script language="JavaScript">';
for (let at = page.indexOf(open); at >= 0; at = page.indexOf(open, at + 1)) {
  const start = at + open.length;
  scripts.push(page.slice(start, page.indexOf('</script>', start)));
}
if (scripts.length !== 2) {
  throw new Error(`expected 2 scripts, found ${scripts.length}`);
}

for (let hour = 0; hour < 24; ++hour) {
  const clock = {hour, minute: 30, second: 15};
  class FakeDate {
    getHours() { return clock.hour; }
    getMinutes() { return clock.minute; }
    getSeconds() { return clock.second; }
  }
  let html = '';
  let reloaded = false;
  const context = vm.createContext({
    Date: FakeDate,
    Array,
    document: {write: (text) => { html += text; }},
    location: {reload: () => { reloaded = true; }},
  });
  vm.runInContext(scripts[0], context, {filename: 'head'});
  vm.runInContext(scripts[1], context, {filename: 'body'});
  const mode = context.mode;
  vm.runInContext('Count();', context);
  const reloadedMidHour = reloaded;
  clock.minute = 0;
  clock.second = 0;
  vm.runInContext('Count();', context);
  process.stdout.write(`${hour}\t${mode}\t${reloaded && !reloadedMidHour}\t${html}\n`);
}
