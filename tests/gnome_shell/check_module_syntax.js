// gjs -m check_module_syntax.js FILE: loads FILE as a module; only a syntax error fails, since the
// shell's own modules that FILE imports are not there outside the shell.
import Gio from 'gi://Gio';
import System from 'system';

const [file] = ARGV;
try {
    await import(Gio.File.new_for_path(file).get_uri());
    print(`${file} loaded`);
} catch (error) {
    if (error instanceof SyntaxError) {
        printerr(`${file}:${error.lineNumber}: ${error.message}`);
        System.exit(1);
    }
    print(`${file} parses; loading it stopped at: ${error}`);
}
