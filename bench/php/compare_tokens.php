<?php
// Compares the PHP pages of a web folder with their optimized copies:
// every token of the code (strings, heredocs, names, operators) must come
// out byte for byte; only white space and comments may change, and a page
// prints nothing where it printed nothing (no markup appears between two
// pieces of code, or before the first, where there was none). Markup that
// held nothing but HTML comments and white space may go.
//
//   php compare_tokens.php WEBFOLDER DUPLICATE
//
// Prints one line per page that differs and exits with 1 when one does.

if ($argc !== 3) {
    fwrite(STDERR, "usage: php compare_tokens.php WEBFOLDER DUPLICATE\n");
    exit(2);
}
[$before, $after] = [rtrim($argv[1], '/'), rtrim($argv[2], '/')];

function isPhpPage(string $name): bool {
    return (bool) preg_match('/\.(php[345]?|phtml)$/i', $name);
}

// The tokens that carry meaning; inline markup stands as one kind, told
// apart by whether it prints more than white space and HTML comments.
function significant(string $code): array {
    $out = [];
    foreach (token_get_all($code) as $t) {
        if (!is_array($t)) {
            $out[] = ['', $t];
            continue;
        }
        [$id, $text] = $t;
        if ($id === T_WHITESPACE || $id === T_COMMENT || $id === T_DOC_COMMENT) continue;
        if ($id === T_OPEN_TAG || $id === T_CLOSE_TAG) $text = rtrim($text);
        if ($id === T_INLINE_HTML)
            $text = trim($text) === '' ? 'blank'
                  : (trim(preg_replace('/<!--.*?-->/s', '', $text)) === '' ? 'comments' : 'markup');
        $out[] = [token_name($id), $text];
    }
    return $out;
}

function shown(array $t): string {
    $text = strlen($t[1]) > 60 ? substr($t[1], 0, 60) . '...' : $t[1];
    return ($t[0] === '' ? 'char' : $t[0]) . ' ' . json_encode($text, JSON_INVALID_UTF8_SUBSTITUTE);
}

function isMarkup(?array $t): bool { return $t !== null && $t[0] === 'T_INLINE_HTML'; }

// The first difference between the two token lists, or null.
function difference(array $a, array $b): ?string {
    $i = $j = 0;
    while ($i < count($a) || $j < count($b)) {
        $x = $a[$i] ?? null;
        $y = $b[$j] ?? null;
        if (isMarkup($x) && isMarkup($y)) {
            if ($x[1] === 'markup' && $y[1] !== 'markup')
                return "token $i: markup became " . $y[1];
            ++$i;
            ++$j;
            continue;
        }
        if ($x !== null && $y !== null && $x === $y) {
            ++$i;
            ++$j;
            continue;
        }
        // Markup that prints nothing to see may go.
        if (isMarkup($x) && $x[1] !== 'markup') {
            ++$i;
            continue;
        }
        if (isMarkup($y)) return "prints where it printed nothing, at token $i";
        return "token $i: " . ($x ? shown($x) : 'end') . ' became ' . ($y ? shown($y) : 'end');
    }
    return null;
}

$faults = 0;
$pages = 0;
$it = new RecursiveIteratorIterator(new RecursiveDirectoryIterator($before, FilesystemIterator::SKIP_DOTS));
foreach ($it as $file) {
    if (!$file->isFile() || $file->isLink() || !isPhpPage($file->getFilename())) continue;
    $rel = substr($file->getPathname(), strlen($before) + 1);
    if (preg_match('~(^|/)\.~', $rel)) continue;  // hidden: never handled
    ++$pages;
    $copy = "$after/$rel";
    if (!is_file($copy)) {
        echo "$rel: no copy\n";
        ++$faults;
        continue;
    }
    $why = difference(significant(file_get_contents($file->getPathname())), significant(file_get_contents($copy)));
    if ($why !== null) {
        echo "$rel: $why\n";
        ++$faults;
    }
}
echo "$pages pages, $faults differ\n";
exit($faults ? 1 : 0);
