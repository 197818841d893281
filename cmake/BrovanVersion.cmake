# The program's version, set once here: 1.5.9 build 45. The rest is derived from it:
# the text "1.5.9+45" the program shows and compares (the build number after "+" is not
# compared), and the four-part 1.5.9.45 of the Windows version block.
set(BROVAN_VERSION_MAJOR 1)
set(BROVAN_VERSION_MINOR 5)
set(BROVAN_VERSION_PATCH 9)
set(BROVAN_VERSION_BUILD 45)

set(BROVAN_VERSION_NUMBER "${BROVAN_VERSION_MAJOR}.${BROVAN_VERSION_MINOR}.${BROVAN_VERSION_PATCH}")
set(BROVAN_VERSION_TEXT "${BROVAN_VERSION_NUMBER}+${BROVAN_VERSION_BUILD}")
set(BROVAN_VERSION_FOUR_PARTS "${BROVAN_VERSION_NUMBER}.${BROVAN_VERSION_BUILD}")
