// The beam heading from the station to a country: the initial great-circle course.
#pragma once

namespace talvo {

// Heading in whole degrees (0 to 359) from the station ("from") to the country ("to").
// Latitudes are positive north, longitudes positive WEST, all in degrees. Poles, equal
// longitudes and coincident points are nudged so that a heading always comes out; a value
// that is not a number gives 0.
int C_BEARING(double latitudeTo, double longitudeTo, double latitudeFrom, double longitudeFrom);

}  // namespace talvo
