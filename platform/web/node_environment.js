// The Node build runs as a command does, so it sees the environment it was started
// with (the data folders, the user's home), not Emscripten's made-up one.
Module.preRun = Module.preRun || [];
Module.preRun.push(() => Object.assign(ENV, process.env));
