# The core's constants (limits.h) for the build: TVIEWTM_MAX_LINES,
# TVIEWTM_LINE_BYTES, TVIEWTM_PAGE_LINES, TVIEWTM_PAGE_COLUMNS,
# TVIEWTM_SHEET_LINES, TVIEWTM_BOX_BYTES, TVIEWTM_POINTER_PICTURE and
# TVIEWTM_SCREEN_PICTURE, read from the header itself.
file(READ ${CMAKE_CURRENT_LIST_DIR}/limits.h tviewtm_limits)
foreach(pair MaxLines:MAX_LINES LineBytes:LINE_BYTES PageLines:PAGE_LINES PageColumns:PAGE_COLUMNS
        SheetLines:SHEET_LINES BoxBytes:BOX_BYTES PointerPicture:POINTER_PICTURE ScreenPicture:SCREEN_PICTURE)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 var)
  # "kName = 600," or "kName[] = \"name.ext\";"
  if(NOT tviewtm_limits MATCHES "k${name}(\\[\\])? = \"?([A-Za-z0-9_.]+)")
    message(FATAL_ERROR "viewer/limits.h has no k${name}")
  endif()
  set(TVIEWTM_${var} ${CMAKE_MATCH_2})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/limits.h)
