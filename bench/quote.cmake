# Quotation views: the quotation list at 10,000 rows, one full refresh and
# one polling round of a 10,000-commodity market into the painted list.
if(VELMORA_GUI)
  velmora_bench(quote_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuoteViewsBench.cpp
    LIBS quote_views)
endif()
