#!/bin/sh
# Checks the optimized copies of a web folder's PHP pages: their code's
# tokens are the originals' (compare_tokens.php), and every page that
# passes "php -l" still does.
#
#   bench/php/check_php_site.sh WEBFOLDER DUPLICATE
set -u
before=${1%/}
after=${2%/}
here=$(dirname "$0")
status=0
php "$here/compare_tokens.php" "$before" "$after" || status=1
# Pages whose copy does not pass, then those of them whose original does.
failed=$(mktemp)
(cd "$after" && find . -type f \( -name '*.php' -o -name '*.php[345]' -o -name '*.phtml' \) \
  -not -path '*/.*' -print0 |
  xargs -0 -r -P 4 -n 1 sh -c 'php -n -l "$0" >/dev/null 2>&1 || echo "$0"') >"$failed"
while IFS= read -r page; do
  if php -n -l "$before/$page" >/dev/null 2>&1; then
    echo "$page: passes php -l no more"
    php -n -l "$after/$page" 2>&1 | head -2
    status=1
  fi
done <"$failed"
rm -f "$failed"
exit $status
