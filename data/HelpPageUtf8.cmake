# cmake -D IN=page.html -D OUT=copy.html -P HelpPageUtf8.cmake
# The copy of a help page for the browser: the UTF-8 source as it stands, declaring UTF-8 where the
# source declares the code page of the compiled help.
file(READ "${IN}" page)
string(REPLACE "charset=Shift_JIS" "charset=UTF-8" page "${page}")
file(WRITE "${OUT}" "${page}")
