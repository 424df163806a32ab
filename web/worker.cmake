# Writes FOLDER/sw.js from TEMPLATE: the files of FILES (a comma-separated
# list of names in FOLDER) with the SHA-256 of each, and the build's
# version, the first 16 hex digits of the SHA-256 of that list.
#   cmake -DFOLDER=... -DFILES=a,b -DTEMPLATE=.../sw.js -P worker.cmake

string(REPLACE "," ";" names "${FILES}")
set(entries "")
foreach(name ${names})
  file(SHA256 "${FOLDER}/${name}" digest)
  list(APPEND entries "  \"${name}\": \"${digest}\"")
endforeach()
list(JOIN entries ",\n" body)
set(ARMSIM_WEB_FILES "{\n${body},\n}")
string(SHA256 version "${ARMSIM_WEB_FILES}")
string(SUBSTRING "${version}" 0 16 ARMSIM_WEB_VERSION)
configure_file("${TEMPLATE}" "${FOLDER}/sw.js" @ONLY)
