// The fixture page's table is generated into this library.
