\name{library_version}
\alias{library_version}
\title{Version of the quorvex library}
\description{The version of the quorvex library compiled into the package,
  which is also the package's version.}
\usage{
library_version()
}
\value{A character string, such as \code{"1.2.0"}.}
\examples{
library_version()
}
