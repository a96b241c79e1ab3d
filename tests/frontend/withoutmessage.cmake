# cmake -DIN=<table.ts> -DOUT=<table.ts> -DID=<message id> -P withoutmessage.cmake
# Copies a translation table without one message, so a test can see the
# catalogue fall back to English for a key the real German table has.
file(READ "${IN}" table)
string(REGEX REPLACE "[ \t]*<message id=\"${ID}\">[^<]*<source>[^<]*</source>[^<]*<translation>[^<]*</translation>[^<]*</message>\n" "" partial "${table}")
if(partial STREQUAL table)
  message(FATAL_ERROR "${IN} has no message ${ID}")
endif()
file(WRITE "${OUT}" "${partial}")
