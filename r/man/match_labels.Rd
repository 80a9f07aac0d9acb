\name{match_labels}
\alias{match_labels}
\title{Optimal one-to-one matching of two labelings}
\description{
  Pairs each label of \code{x} with one label of \code{y}, each used at most
  once, so that the number of items on which the pairs agree is as large
  (or, with \code{maximum = FALSE}, as small) as possible. The matching is an
  assignment problem on the contingency table of the two labelings, solved
  by the Hungarian method.
}
\usage{
match_labels(x, y, maximum = TRUE)
}
\arguments{
  \item{x, y}{two labelings of the same items: factors, character, integer,
    numeric or logical vectors of the same length. The labels are the levels
    of a factor (unused levels included) or the sorted distinct values.
    \code{NA} labels and raw vectors are refused, and so are more than
    46340 distinct labels in either (the k x k table of counts must have
    fewer than 2^31 cells); the check comes before anything is allocated.
    When the table cannot be obtained, the error is of class
    \code{quorvex_out_of_memory}.}
  \item{maximum}{\code{TRUE} to maximise the agreement, \code{FALSE} to
    minimise it.}
}
\value{
  A vector named by the labels of \code{x}, holding for each the label of
  \code{y} matched with it (in the type of \code{y}'s labels), or \code{NA}
  when \code{y} has fewer labels and this one is left without a partner.
  Among equally good matchings one is chosen in a fixed order.
}
\examples{
truth <- factor(c("oak", "oak", "elm", "elm", "elm", "ash"))
found <- c(2, 2, 3, 3, 1, 1)
match_labels(truth, found)
match_labels(found, c("a", "a", "b", "b", "b", "b"))   # one label unmatched
}
