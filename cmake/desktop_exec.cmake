# quorlen_desktop_exec(VAR PROGRAM): sets VAR to the value of a desktop entry's Exec key that
# starts PROGRAM (a path) with no arguments, as the Desktop Entry rules ask for it:
# - a path holding a reserved character (space, tab, newline, " ' \ > < ~ | & ; $ * ? # ( ) `)
#   is written in double quotes, in which " ` $ and \ get a backslash before them;
# - then, as for every string value of the file, a backslash is written \\, and a newline, tab
#   and carriage return \n, \t and \r;
# - and a percent sign is written %%, since a single one starts a field code.
# So /home/me/My Games/bin/quorlen is written "/home/me/My Games/bin/quorlen", quotes and all,
# and a desktop does not split it at the space.
function(quorlen_desktop_exec var program)
  set(value "${program}")
  if(value MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "`" "\\`" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  set(${var} "${value}" PARENT_SCOPE)
endfunction()
